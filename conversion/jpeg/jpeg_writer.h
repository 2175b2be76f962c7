// The JPEG writer shared by the resize (quality 90) and the bitmap pre-conversion.
// Output: baseline JFIF 1.01 with libjpeg's defaults for RGB input, 4:2:0, the standard
// tables scaled by quality (force_baseline), the floating-point DCT; markers SOI, APP0,
// DQT x2, SOF0, DHT x4, SOS, data, EOI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/base/byte_buffer.h"
#include "conversion/base/pixel_rows.h"
#include "conversion/base/rgb_picture.h"

namespace druvenke {

// An encoded JPEG stream. Encoding into it again reuses its buffer.
struct EncodedJpeg {
    ByteBuffer bytes;  // the stream, all of its size()

    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return bytes.size(); }
};

// Encodes non-empty rows in memory into out, reusing its buffer. Throws ConversionError
// "JPEG error #n".
void encodeJpeg(const PixelRows& rows, int quality, EncodedJpeg& out);
EncodedJpeg encodeJpeg(const PixelRows& rows, int quality);

}  // namespace druvenke
