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
    // The frames' durations in ticks, the picture's first; 0 merges a frame into the next
    // one's picture. None: 1 each.
    std::vector<std::uint32_t> durations;
    // Each frame coded at 1/upsampling of the photo's size (1, 2, 4 or 8), and given at that
    // size: the photo is upsampling times the pictures' width and height.
    int upsampling = 1;
    int orientation = 1;
    std::vector<std::uint8_t> iccProfile;  // else sRGB
};

std::vector<std::uint8_t> encodeTestJxl(const RgbPicture& picture, const JxlOptions& options = {});

}  // namespace druvenke::test
