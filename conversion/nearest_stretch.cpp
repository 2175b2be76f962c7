#include "conversion/nearest_stretch.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace druvenke {
namespace {

// For each of count target positions, the source position (of sourceCount) under its centre.
std::vector<std::size_t> samplePositions(int count, int sourceCount, bool reversed)
{
    std::vector<std::size_t> positions(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const long long p = ((2LL * i + 1) * sourceCount) / (2LL * count);
        positions[static_cast<std::size_t>(i)] =
            static_cast<std::size_t>(reversed ? sourceCount - 1 - p : p);
    }
    return positions;
}

// Byte offsets into the source for each canvas column and row; a pixel's offset is the
// sum of the two. Orientations 5 to 8 swap the source's axes.
struct OffsetTables {
    std::vector<std::size_t> column;
    std::vector<std::size_t> row;
};

OffsetTables offsetTables(const RgbPicture& source, int orientation, int width, int height)
{
    const bool swapped = orientation >= 5 && orientation <= 8;
    const bool mirrorX =
        orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    const bool mirrorY =
        orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
    const int uprightWidth = swapped ? source.height : source.width;
    const int uprightHeight = swapped ? source.width : source.height;
    OffsetTables t;
    t.column = samplePositions(width, uprightWidth, mirrorX);
    t.row = samplePositions(height, uprightHeight, mirrorY);
    // Across the upright picture runs a source row (no turn) or a source column (a turn).
    const std::size_t columnStep = swapped ? source.stride() : 3;
    const std::size_t rowStep = swapped ? 3 : source.stride();
    for (std::size_t& c : t.column)
        c *= columnStep;
    for (std::size_t& r : t.row)
        r *= rowStep;
    return t;
}

}  // namespace

void stretchOnto(const RgbPicture& source, int orientation, RgbPicture& canvas)
{
    if (source.empty() || canvas.empty())
        return;
    const OffsetTables t = offsetTables(source, orientation, canvas.width, canvas.height);
    const std::uint8_t* base = source.pixels.data();
    for (int y = 0; y < canvas.height; ++y) {
        const std::uint8_t* from = base + t.row[static_cast<std::size_t>(y)];
        std::uint8_t* to = canvas.row(y);
        for (int x = 0; x < canvas.width; ++x, to += 3)
            std::memcpy(to, from + t.column[static_cast<std::size_t>(x)], 3);
    }
}

}  // namespace druvenke
