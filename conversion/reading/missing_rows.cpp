/*
 * Paints the rows a decoder could not produce with mid-grey, forcing any alpha to opaque.
 */
#include "conversion/reading/missing_rows.h"

#include <algorithm>
#include <cstddef>

namespace druvenke {

void fillMissingRows(const SamplePicture& picture, std::uint8_t* firstRow, int count)
{
    // Wide samples take two bytes, so grey fills both bytes of each sample.
    const std::size_t sample = picture.wide ? 2 : 1;
    for (int y = 0; y < count; ++y) {
        std::uint8_t* row = firstRow + picture.stride * static_cast<std::size_t>(y);
        std::fill(row, row + picture.rowBytes(), kMissingGrey);
        if (!picture.hasAlpha())
            continue;
        // With four channels, the alpha of pixel 2 in a wide row starts at byte (2 * 4 + 3) * 2 =
        // 22.
        for (int x = 0; x < picture.width; ++x)
            std::fill_n(row + (static_cast<std::size_t>(x) * 4 + 3) * sample, sample, 0xFF);
    }
}

}  // namespace druvenke
