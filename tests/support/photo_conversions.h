// Single conversions outside a run, for the tests, the benchmarks and the fuzzers: a photo
// file resized into a file, a JPEG held in memory resized into a picture, a bitmap
// pre-converted. Built from the library's own steps, so they convert exactly as a run does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/base/byte_buffer.h"
#include "conversion/base/decoding_limits.h"
#include "conversion/base/pixel_rows.h"
#include "conversion/base/rgb_picture.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/reading/reader_memory.h"

namespace druvenke::test {

struct ConvertedPhoto {
    RgbPicture canvas;  // fitted into the result box, before encoding
    std::vector<std::string> warnings;
};

// The photo called name (its format chosen by the name, as a run does), with these bytes,
// converted as a run converts it. Throws what the conversion throws.
ConvertedPhoto convertPhoto(const std::string& name, std::vector<std::uint8_t> bytes);

// The error text converting the photo gives, or "(no error)" when it converts.
std::string conversionErrorOf(const std::string& name, std::vector<std::uint8_t> bytes);

// The JPEG photo in data (size bytes, possibly 0) fitted into boxWidth x boxHeight, upright
// and in sRGB. Warnings (a profile ignored, damaged data) go to *warnings when given. Throws
// what the resize throws.
RgbPicture resizeJpegInMemory(const std::uint8_t* data, std::size_t size, int boxWidth,
                              int boxHeight, const DecodingLimits& limits = {},
                              std::vector<std::string>* warnings = nullptr);

// The same, encoded at the result quality into result.
void resizeJpegToJpeg(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                      RgbPicture& canvas, EncodedJpeg& result,
                      std::vector<std::string>* warnings = nullptr);

// Reads the photo file source (of the format its name says, JPEG for any but .bmp), fits it
// into the box as a run does and writes the result to destination (see writeJpegFile). The
// destination is not touched unless the photo could be resized.
void resizeToBox(const std::string& source, const std::string& destination, int boxWidth,
                 int boxHeight, std::vector<std::string>* warnings = nullptr);

// Writes an encoded stream to path in one piece, on disk before it takes the name
// (pending_file.h): a failure leaves the earlier file of that name as it was. Throws
// ConversionError "Cannot create file ..." when path cannot be created, the I/O error text
// when writing fails.
void writeJpegFile(const std::string& path, const EncodedJpeg& encoded);
// The rows encoded at quality and written so; empty rows give an empty file.
void writeJpegFile(const std::string& path, const PixelRows& rows, int quality);
void writeJpegFile(const std::string& path, const RgbPicture& picture, int quality);

// The bitmap file source pre-converted at quality and written to destination (an empty
// file for an empty source).
void preConvertBitmapFile(const std::string& source, const std::string& destination, int quality);

// The bitmap bytes pre-converted at quality into memory.intermediate.
void preConvertBitmapBytes(ByteBuffer& bitmap, int quality, ReaderMemory& memory,
                           std::vector<std::string>* warnings = nullptr);

}  // namespace druvenke::test
