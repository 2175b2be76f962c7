// Reading a JPEG held in memory: its header, and its picture decoded at a reduced scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/base/coefficient_memory.h"
#include "conversion/base/decoded_row_sink.h"
#include "conversion/base/decoding_limits.h"
#include "conversion/base/rgb_picture.h"
#include "conversion/colour/colour_profile.h"

namespace druvenke {

struct JpegHeader {
    int width = 0;  // the stored size, before any turn the orientation asks for
    int height = 0;
    int orientation = 1;  // the EXIF orientation, 1 (upright) to 8
    // What libjpeg holds of the whole picture while decoding: the coefficients of every block
    // when the picture comes in several scans (progressive ones do), else 0.
    std::size_t coefficientBytes = 0;
    PhotoColours colours = PhotoColours::Rgb;
    // The conversion to sRGB the embedded ICC profile asks for: none without a profile or with
    // an sRGB one. The decoder applies it to CMYK inks; RGB and grey pictures are the caller's
    // to convert (convertPicture), once they are as small as they will get.
    SrgbConversion toSrgb;
    // Why a profile the photo carries is not used ("colour profile ignored: ..."), else "".
    std::string colourWarning;
    // Bit c set: component c decoded at 1/8 is built from its DC coefficients alone (libjpeg
    // gives it the 1x1 inverse DCT; a subsampled component is scaled up by a larger one).
    unsigned dcOnlyAtEighth = 0;
};

// Parses the header up to the first scan, with the ICC profile of the APP2 markers (at most
// kColourProfileLimit bytes of them are read). Of the APP1 segments only the first EXIF one is
// looked at, where it lies in data: a file of many large segments costs no memory for them.
// Throws ConversionError "JPEG error #n".
JpegHeader readJpegHeader(const std::uint8_t* data, std::size_t size);

// What decoding at 1/scaleDenom holds, counted as the memory budget counts it: the source,
// libjpeg's coefficients and the picture at that scale (also when its rows go straight on).
std::size_t decodingMemory(std::size_t size, const JpegHeader& header, int scaleDenom);

// Decodes the picture whose header was read at 1/scaleDenom (1, 2, 4 or 8) as
// decodeJpegScaled does, with the same limits and texts, handing each row to sink as it is
// decoded, so that the picture is never held whole. The rows are ceil(width / scaleDenom)
// pixels each, ceil(height / scaleDenom) of them. Rows handed on before a failure stay
// handed on. A progressive photo's coefficient buffer comes from coefficients when given
// (kept for the next photo), else from libjpeg's own allocation.
void decodeJpegRows(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                    int scaleDenom, DecodedRowSink& sink, const DecodingLimits& limits = {},
                    std::string* warning = nullptr, CoefficientMemory* coefficients = nullptr);

// Decodes the picture whose header was read at 1/scaleDenom (1, 2, 4 or 8) with the
// floating-point inverse DCT, fancy upsampling and block smoothing, into a picture of the
// size libjpeg gives that scale. A grayscale picture goes through a 236-level grey palette
// with Floyd-Steinberg dithering; CMYK and YCCK pictures are converted to RGB. libjpeg's
// warnings do not stop it, so damaged data decodes (mid-grey where it is missing); the first
// one's text goes to *warning when that is given. Throws ConversionError: "JPEG error #n",
// memoryBudgetText before anything is allocated when size + header.coefficientBytes + the
// decoded picture exceed limits.memoryBudget (and when libjpeg needs more than is left),
// scanLimitText when the picture has more than limits.scanLimit scans, "Out of memory", and
// "JPEG data too short for the picture it declares" when its coefficients (before anything is
// allocated) or the blocks its scans decode are out of all proportion to the file's size.
RgbPicture decodeJpegScaled(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                            int scaleDenom, const DecodingLimits& limits = {},
                            std::string* warning = nullptr);

}  // namespace druvenke
