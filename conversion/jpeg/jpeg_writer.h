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

// Writes an encoded stream to path as writeJpegFile does. Throws ConversionError "Cannot
// create file ..." when path cannot be created, the I/O error text when writing fails.
void writeJpegFile(const std::string& path, const EncodedJpeg& encoded);

// Encodes the rows and creates (or replaces) path with them in one piece, on disk before it
// takes the name (pending_file.h): a failure leaves the earlier file of that name as it was. Empty rows give an empty file. Throws ConversionError: "Cannot create
// file ..." when path cannot be created, "JPEG error #n", the I/O error text when writing fails.
void writeJpegFile(const std::string& path, const PixelRows& rows, int quality);
void writeJpegFile(const std::string& path, const RgbPicture& picture, int quality);

}  // namespace druvenke
