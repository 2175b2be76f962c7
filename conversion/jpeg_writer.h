// The JPEG writer shared by the resize (quality 90) and the bitmap pre-conversion.
// Output: baseline JFIF 1.01 with libjpeg's defaults for RGB input, 4:2:0, the standard
// tables scaled by quality (force_baseline), the floating-point DCT; markers SOI, APP0,
// DQT x2, SOF0, DHT x4, SOS, data, EOI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/rgb_picture.h"

namespace druvenke {

// Encodes a non-empty picture in memory. Throws ConversionError "JPEG error #n".
std::vector<std::uint8_t> encodeJpeg(const RgbPicture& picture, int quality);

// Creates (or replaces) path, encodes picture and writes it in one piece. An empty picture
// gives an empty file. Throws ConversionError: "Cannot create file ..." when path cannot
// be created, the I/O error text when writing fails (no truncated file is left).
void writeJpegFile(const std::string& path, const RgbPicture& picture, int quality);

}  // namespace druvenke
