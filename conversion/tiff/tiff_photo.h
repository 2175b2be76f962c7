// TIFF photos (.tif, .tiff: scanners, photo editors) behind the photo format seam, read by
// libtiff: the first page, in strips or tiles, of any compression Debian's libtiff decodes.
// RGB and grey pictures of 8 and 16 bits, with or without alpha, and 8-bit CMYK are read as
// they are stored, so that 16-bit precision and the ICC profile (applied to RGB and grey, and to
// CMYK's inks, else inverted plainly) survive; every other form (palette, 1 to 4 bits, YCbCr,
// Lab, planes stored apart) through libtiff's RGBA reader. The orientation tag turns the photo
// upright as a JPEG's EXIF does. libtiff's warnings and errors become the photo's.
#pragma once

#include "conversion/reading/photo_format.h"

namespace druvenke {

const PhotoFormat& tiffFormat();

}  // namespace druvenke
