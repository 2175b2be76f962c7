// Reading a JPEG held in memory: its header, and its picture decoded at a reduced scale.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/decoded_row_sink.h"
#include "conversion/rgb_picture.h"

namespace druvenke {

struct JpegHeader {
    int width = 0;        // the stored size, before any turn the orientation asks for
    int height = 0;
    int orientation = 1;  // the EXIF orientation, 1 (upright) to 8
};

// Parses the header up to the first scan. Throws ConversionError "JPEG error #n".
JpegHeader readJpegHeader(const std::uint8_t* data, std::size_t size);

// Decodes the picture whose header was read at 1/scaleDenom (1, 2, 4 or 8) as
// decodeJpegScaled does, handing each row to sink as it is decoded, so that the picture is
// never held whole. The rows are ceil(width / scaleDenom) pixels each, ceil(height /
// scaleDenom) of them. Throws ConversionError "JPEG error #n"; rows handed on before the
// error stay handed on.
void decodeJpegRows(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                    int scaleDenom, DecodedRowSink& sink);

// Decodes the picture whose header was read at 1/scaleDenom (1, 2, 4 or 8) with the
// floating-point inverse DCT, fancy upsampling and block smoothing, into a picture of the
// size libjpeg gives that scale. A grayscale picture goes through a 236-level grey palette
// with Floyd-Steinberg dithering; CMYK and YCCK pictures are converted to RGB. libjpeg's
// warnings are ignored, so damaged data decodes (mid-grey where it is missing). Throws
// ConversionError "JPEG error #n".
RgbPicture decodeJpegScaled(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                            int scaleDenom);

}  // namespace druvenke
