// The colours of a TIFF, private to the TIFF reader: the conversion its ICC profile asks for,
// and pixels read as stored turned into the picture's RGB or RGBA (grey and min-is-white
// levels, CMYK's inks through their profile or inverted plainly, premultiplied alpha made
// straight), of 8 or 16 bits.
#pragma once

#include <cstdint>

#include <tiffio.h>

#include "conversion/base/sample_picture.h"
#include "conversion/colour/colour_profile.h"
#include "conversion/reading/whole_picture_photo.h"
#include "conversion/tiff/tiff_layout.h"

namespace druvenke {

// The conversion tiff's ICC profile asks for, from the colours its pixels come in: inks for
// CMYK read as stored, else header's (and, for either, why a profile is ignored).
void readTiffColours(TIFF* tiff, const TiffLayout& layout, WholePicturePhoto::Header& header,
                     SrgbConversion& inks);

// Turns a row of stored pixels (layout's samples) into the row of picture (its channels and
// bits).
void storedRowToPicture(const std::uint8_t* in, std::uint8_t* out, const TiffLayout& layout,
                        const SamplePicture& picture, const SrgbConversion& inks);

}  // namespace druvenke
