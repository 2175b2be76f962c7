// The JPEG writer shared by the resize (quality 90) and the bitmap pre-conversion.
// Output: baseline JFIF 1.01 with libjpeg's defaults for RGB input, 4:2:0, the standard
// tables scaled by quality (force_baseline), the floating-point DCT; markers SOI, APP0,
// DQT x2, SOF0, DHT x4, SOS, data, EOI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/base/encoded_jpeg.h"
#include "conversion/base/pixel_rows.h"
#include "conversion/base/rgb_picture.h"

namespace druvenke {

// Encodes non-empty rows in memory into out, reusing its buffer. Throws ConversionError
// "JPEG error #n".
void encodeJpeg(const PixelRows& rows, int quality, EncodedJpeg& out);
EncodedJpeg encodeJpeg(const PixelRows& rows, int quality);

}  // namespace druvenke
