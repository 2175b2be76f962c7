// TIFF photos written by libtiff, in the forms scanners and photo editors write them.
#pragma once

#include <cstdint>
#include <vector>

#include <tiffio.h>

#include "conversion/base/rgb_picture.h"

namespace druvenke::test {

struct TiffOptions {
    int compression = COMPRESSION_NONE;
    // RGB, MINISBLACK, MINISWHITE (grey levels from the picture's red), PALETTE (the
    // picture's colours, at most 2^bits of them), SEPARATED (CMYK: inks the plain inverse of
    // the colours, no black) or YCBCR (with JPEG compression).
    int photometric = PHOTOMETRIC_RGB;
    int bits = 8;                     // 1, 2, 4, 8 or 16 a sample
    std::vector<std::uint8_t> alpha;  // a sample a pixel, or none
    bool associatedAlpha = false;     // colours premultiplied
    int tileSide = 0;                 // tiles of this side (a multiple of 16), else strips
    bool separatePlanes = false;
    int orientation = 0;  // the tag, or none
    std::vector<std::uint8_t> iccProfile;
    bool bigTiff = false;
    int laterPages = 0;  // further pages, black, after the first
};

std::vector<std::uint8_t> encodeTestTiff(const RgbPicture& picture,
                                         const TiffOptions& options = {});

}  // namespace druvenke::test
