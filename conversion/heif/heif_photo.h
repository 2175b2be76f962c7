// HEIF photos (.heic and .heif from phones, .hif from cameras, .avif) behind the photo format
// seam, read by libheif with its HEVC and AV1 decoders. The primary image is taken (grids of
// tiles included; thumbnails, depth maps, bursts and gain maps are passed over), with the
// container's rotation, mirror and crop applied by libheif, so its EXIF orientation, which
// says the same turn again, is not. Its colours come from an ICC profile or nclx numbers
// (nclx_profile.h); 10- and 12-bit pictures are reduced to 8 bits after their conversion to
// sRGB.
#pragma once

#include "conversion/reading/photo_format.h"

namespace druvenke {

const PhotoFormat& heifFormat();

}  // namespace druvenke
