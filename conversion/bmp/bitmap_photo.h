// Windows bitmaps (.bmp) behind the photo format seam, read by our own bitmap reader. A
// bitmap is first pre-converted into a JPEG of its own size (bitmap_pre_conversion.h), which
// the run then converts as any JPEG.
#pragma once

#include "conversion/reading/photo_format.h"

namespace druvenke {

const PhotoFormat& bitmapFormat();

}  // namespace druvenke
