// WebP photos (.webp, lossy or lossless, still or animated) behind the photo format seam, read
// by libwebp. An animation gives its first frame on its canvas; an ICCP profile is converted to
// sRGB and an EXIF orientation applied as a JPEG's are.
#pragma once

#include "conversion/reading/photo_format.h"

namespace druvenke {

const PhotoFormat& webpFormat();

}  // namespace druvenke
