// PNG, WebP and HEIF photos made by their own libraries' encoders, for the tests, the
// benchmarks and the fuzzers' seeds. Pictures are RGB; an alpha plane, when given, has one
// value a pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "conversion/base/rgb_picture.h"

namespace druvenke::test {

using Bytes = std::vector<std::uint8_t>;

struct PngOptions {
    int bitDepth = 8;                 // 8 or 16 (samples scaled up by 257)
    bool grey = false;                // from the picture's green channel
    bool palette = false;             // 8-bit indexed; the picture must have at most 256 colours
    bool interlaced = false;          // Adam7
    std::vector<std::uint8_t> alpha;  // one value a pixel, or none
    Bytes iccProfile;                 // an iCCP chunk, or none
    int orientation = 0;              // an eXIf orientation 1..8, or none
};
Bytes encodeTestPng(const RgbPicture& picture, const PngOptions& options = {});

struct WebpOptions {
    bool lossless = false;
    std::vector<std::uint8_t> alpha;
    Bytes iccProfile;
    int orientation = 0;  // an EXIF chunk's orientation, or none
    // With frames, an animation: picture first, then these, each 100 ms.
    std::vector<RgbPicture> laterFrames;
    // A canvas larger than the picture makes an animation of the picture alone, at an even
    // offset on that canvas (0 x 0: the picture's own size).
    int canvasWidth = 0, canvasHeight = 0;
    int frameX = 0, frameY = 0;
};
Bytes encodeTestWebp(const RgbPicture& picture, const WebpOptions& options = {});

struct HeifOptions {
    bool avif = false;  // AV1 instead of HEVC
    int quality = 90;
    int bitDepth = 8;  // 8, or 10 (samples scaled from 8 bits)
    std::vector<std::uint8_t> alpha;
    int rotation = 1;           // the container's turn (irot/imir), as an EXIF orientation
    int exifOrientation = 0;    // an EXIF block's orientation, or none
    Bytes iccProfile;           // a colr prof box, or none
    bool emptyProfile = false;  // a colr prof box that holds no profile
    // An nclx colr box: H.273 primaries and transfer codes; 0 for none.
    int nclxPrimaries = 0;
    int nclxTransfer = 0;
    int thumbnailSize = 0;  // a thumbnail fitting this square, or none
};
Bytes encodeTestHeif(const RgbPicture& picture, const HeifOptions& options = {});

}  // namespace druvenke::test
