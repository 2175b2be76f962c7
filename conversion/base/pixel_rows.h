// The rows of a picture as the JPEG writer takes them: pointers from the top row down, each
// to width pixels of three 8-bit channels. The rows are not owned, so a bitmap's stored rows
// can be encoded where they lie in the file, without a copy.
#pragma once

#include <cstdint>
#include <vector>

#include "conversion/base/rgb_picture.h"

namespace druvenke {

enum class ChannelOrder { Rgb, Bgr };

struct PixelRows {
    int width = 0;
    int height = 0;
    ChannelOrder order = ChannelOrder::Rgb;
    std::vector<const std::uint8_t*> rows;  // height pointers, top row first

    bool empty() const { return width <= 0 || height <= 0; }
};

// The rows of picture, which must outlive them.
PixelRows rowsOf(const RgbPicture& picture);

}  // namespace druvenke
