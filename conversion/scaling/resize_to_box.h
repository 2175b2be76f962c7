// The fit-to-box resize of one JPEG photo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/jpeg/jpeg_decoder.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/base/rgb_picture.h"

namespace druvenke {

// The JPEG quality of every resized photo.
inline constexpr int kResultQuality = 90;

// Scales the JPEG photo held in data (size bytes, possibly 0) to the largest size that fits
// boxWidth x boxHeight with its proportions kept, upright as its EXIF orientation says, and
// returns that canvas, its colours converted to sRGB as the photo's ICC profile says. Damaged
// data decodes with libjpeg's first warning added to *warnings, when given, after the text of
// a profile that is ignored ("colour profile ignored: ..."). Throws ConversionError: "JPEG
// error #n" for data libjpeg rejects, "Invalid floating point operation" for empty data,
// "Floating point division by zero" when a fitted side rounds to 0, and decodeJpegScaled's
// texts for a photo beyond the limits.
RgbPicture ResizeJpegInMemory(const std::uint8_t* data, std::size_t size, int boxWidth,
                              int boxHeight, const DecodingLimits& limits = {},
                              std::vector<std::string>* warnings = nullptr);

// The memory ResizeJpegInMemory would hold for data (decodingMemory and the canvas), from its
// header alone. Throws as ResizeJpegInMemory does for a header it rejects.
std::size_t resizeMemory(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight);

// The same onto canvas, whose memory is reused: it becomes the fitted size. The decoded rows
// go straight onto it, so the decoded picture is never held whole. A progressive photo's
// coefficients go into coefficients when given, kept for the next photo.
void resizeJpegOnto(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                    RgbPicture& canvas, const DecodingLimits& limits = {},
                    std::vector<std::string>* warnings = nullptr,
                    CoefficientMemory* coefficients = nullptr);

// The same, encoded at quality 90 into result (its buffer reused); canvas and coefficients
// are working memory. Throws as ResizeJpegInMemory does, and "JPEG error #n" when encoding
// fails.
void resizeJpegToJpeg(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                      RgbPicture& canvas, EncodedJpeg& result,
                      std::vector<std::string>* warnings = nullptr,
                      CoefficientMemory* coefficients = nullptr);

// Reads source whole, resizes it as ResizeJpegInMemory does and writes the result to
// destination at quality 90 (see writeJpegFile). Throws ConversionError with
// ResizeJpegInMemory's texts, readWholeFile's for a source that cannot be read, "Cannot
// create file ..." for a destination that cannot be created, the I/O error text when writing
// fails. The destination is not touched unless the photo could be resized.
void ResizeToBox(const std::string& source, const std::string& destination, int boxWidth,
                 int boxHeight, std::vector<std::string>* warnings = nullptr);

}  // namespace druvenke
