// A picture as an image library decoded it whole, before it is scaled: interleaved RGB or RGBA
// (straight alpha) samples of 8 or of 16 bits (the machine's order). The memory is the
// decoder's or the reader's; this only points at it, or at the rows that make its samples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/base/sample_rows.h"

namespace druvenke {

struct SamplePicture {
    int width = 0;
    int height = 0;
    int channels = 3;   // 3: RGB, 4: RGBA
    bool wide = false;  // two bytes a sample...
    int bits = 8;       // ...of which these are used: 8, or 10 to 16 when wide
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;  // bytes from one row to the next
    // When set, rows are made by it rather than read at data, which is then null.
    const SampleRows* rows = nullptr;

    bool hasAlpha() const { return channels == 4; }
    std::size_t bytesPerPixel() const
    {
        return static_cast<std::size_t>(channels) * (wide ? 2 : 1);
    }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * bytesPerPixel(); }
    std::size_t bytes() const { return rowBytes() * height; }

    // Row y's samples: where they lie, or made into scratch (rowBytes() long) by rows.
    const std::uint8_t* row(int y, std::uint8_t* scratch) const
    {
        if (rows == nullptr)
            return data + stride * static_cast<std::size_t>(y);
        rows->copyRow(y, scratch);
        return scratch;
    }
};

}  // namespace druvenke
