// A picture as an image library decoded it whole, before it is scaled: interleaved RGB or RGBA
// (straight alpha) samples of 8 or of 16 bits (the machine's order). The memory is the
// decoder's or the reader's; this only points at it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

struct SamplePicture {
    int width = 0;
    int height = 0;
    int channels = 3;       // 3: RGB, 4: RGBA
    bool wide = false;      // two bytes a sample...
    int bits = 8;           // ...of which these are used: 8, or 10 to 16 when wide
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;  // bytes from one row to the next

    bool hasAlpha() const { return channels == 4; }
    std::size_t bytesPerPixel() const { return static_cast<std::size_t>(channels) * (wide ? 2 : 1); }
    std::size_t bytes() const { return static_cast<std::size_t>(width) * height * bytesPerPixel(); }
};

}  // namespace druvenke
