// The nearest-neighbour stretch of a decoded picture onto the result canvas.
#pragma once

#include "conversion/rgb_picture.h"

namespace druvenke {

// Fills the whole canvas from source, turned upright as the EXIF orientation (1 to 8) asks.
// Each canvas pixel takes the source pixel under its centre: rows and columns are dropped
// or repeated, never averaged.
void stretchOnto(const RgbPicture& source, int orientation, RgbPicture& canvas);

}  // namespace druvenke
