// PNG photos (.png, screenshots mostly) behind the photo format seam, read by libspng with its
// image and chunk limits set. Reads every colour type and bit depth, interlaced or not, with
// tRNS transparency; an iCCP profile is converted to sRGB, an sRGB chunk, no colour chunk, or
// only gAMA/cHRM count as sRGB; an eXIf orientation is applied as a JPEG's is.
#pragma once

#include "conversion/reading/photo_format.h"

namespace druvenke {

const PhotoFormat& pngFormat();

}  // namespace druvenke
