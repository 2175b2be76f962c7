// The fit-to-box resize of one JPEG photo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/jpeg_writer.h"
#include "conversion/rgb_picture.h"

namespace druvenke {

// The JPEG quality of every resized photo.
inline constexpr int kResultQuality = 90;

// Scales the JPEG photo held in data (size bytes, possibly 0) to the largest size that fits
// boxWidth x boxHeight with its proportions kept, upright as its EXIF orientation says, and
// returns that canvas. Throws ConversionError: "JPEG error #n" for data libjpeg rejects,
// "Invalid floating point operation" for empty data, "Floating point division by zero" when
// a fitted side rounds to 0.
RgbPicture ResizeJpegInMemory(const std::uint8_t* data, std::size_t size, int boxWidth,
                              int boxHeight);

// The same onto canvas, whose memory is reused: it becomes the fitted size.
void resizeJpegOnto(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                    RgbPicture& canvas);

// The resize of a photo held in memory, encoded at quality 90 into result (its buffer
// reused). canvas is working memory. Throws as ResizeJpegInMemory does, and "JPEG error #n"
// when encoding fails.
void resizeJpegToJpeg(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                      RgbPicture& canvas, EncodedJpeg& result);

// Reads source whole, resizes it as ResizeJpegInMemory does and writes the result to
// destination at quality 90. Throws ConversionError with ResizeJpegInMemory's texts,
// "Cannot open file ..." for an unreadable source, "Cannot create file ..." for a
// destination that cannot be created, the I/O error text when writing fails. The
// destination is not touched unless the photo could be resized.
void ResizeToBox(const std::string& source, const std::string& destination, int boxWidth,
                 int boxHeight);

}  // namespace druvenke
