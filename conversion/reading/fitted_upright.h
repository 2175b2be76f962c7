// The shrink and turn that bring a reader's decoded picture to its preview.
#pragma once

#include "conversion/base/rgb_picture.h"
#include "conversion/reading/preview_picture.h"

namespace druvenke {

// picture shrunk by averaging to size (as stored), then turned upright as the EXIF orientation
// says.
RgbPicture fittedUpright(RgbPicture picture, PreviewSize size, int orientation);

}  // namespace druvenke
