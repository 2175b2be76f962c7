// JPEG XL photos written by libjxl's encoder, at its fastest.
#pragma once

#include <cstdint>
#include <vector>

#include "conversion/base/rgb_picture.h"

namespace druvenke::test {

struct JxlOptions {
    bool lossless = false;
    bool grey = false;                    // the picture's red channel as grey levels
    std::vector<std::uint8_t> alpha;      // a sample a pixel, or none
    std::vector<RgbPicture> laterFrames;  // an animation: the picture first, then these
    int orientation = 1;
    std::vector<std::uint8_t> iccProfile;  // else sRGB
};

std::vector<std::uint8_t> encodeTestJxl(const RgbPicture& picture, const JxlOptions& options = {});

}  // namespace druvenke::test
