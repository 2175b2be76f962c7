/*
 * Scales decoded rows to the canvas by nearest neighbour, turning and mirroring them for the
 * orientation on the way. The constructor works out once which canvas lines each source row fills
 * and the byte offsets to sample within that row. takeRow then only copies 3-byte pixels, so rows
 * can arrive in any order.
 */
#include "conversion/scaling/nearest_stretch.h"

#include <cstring>

#include "conversion/base/photo_geometry.h"

namespace druvenke {
namespace {

// For each of count target positions, the source position (of sourceCount) under its centre.
std::vector<std::size_t> samplePositions(int count, int sourceCount, bool reversed)
{
    std::vector<std::size_t> positions(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // This is floor((i + 0.5) * sourceCount / count). With count 3 and sourceCount 10 it gives
        // 1, 5 and 8, or 8, 4 and 1 when reversed.
        const long long p = ((2LL * i + 1) * sourceCount) / (2LL * count);
        positions[static_cast<std::size_t>(i)] =
            static_cast<std::size_t>(reversed ? sourceCount - 1 - p : p);
    }
    return positions;
}

}  // namespace

NearestStretch::NearestStretch(int sourceWidth, int sourceHeight, int orientation,
                               RgbPicture& canvas)
    : canvas_(canvas)
{
    // On this early return lineStart_ stays empty, and takeRow copies nothing.
    if (sourceWidth <= 0 || sourceHeight <= 0 || canvas.empty())
        return;
    const bool swapped = PhotoGeometry{0, 0, orientation}.swapsSides();
    const bool mirrorX =
        orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    const bool mirrorY =
        orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
    // Positions are chosen in upright space; with a turn, the canvas width samples along the
    // source height.
    const int uprightWidth = swapped ? sourceHeight : sourceWidth;
    const int uprightHeight = swapped ? sourceWidth : sourceHeight;
    const std::vector<std::size_t> columns = samplePositions(canvas.width, uprightWidth, mirrorX);
    const std::vector<std::size_t> rows = samplePositions(canvas.height, uprightHeight, mirrorY);
    // Without a turn a source row fills canvas rows, sampled across by the columns; with one
    // it fills canvas columns, sampled down by the rows.
    const std::vector<std::size_t>& lineSources = swapped ? columns : rows;
    const std::vector<std::size_t>& samples = swapped ? rows : columns;
    // With a turn, successive lines are canvas columns 3 bytes apart, and pixels along a line are
    // one stride apart.
    const std::size_t lineStep = swapped ? 3 : canvas.stride();
    pixelStep_ = swapped ? canvas.stride() : 3;
    sampleOffsets_.reserve(samples.size());
    for (const std::size_t s : samples)
        sampleOffsets_.push_back(3 * s);
    // Group the lines by their source row (a counting sort).
    lineStart_.assign(static_cast<std::size_t>(sourceHeight) + 1, 0);
    for (const std::size_t source : lineSources)
        ++lineStart_[source + 1];
    // After this running sum, the lines of source row r occupy linesBySource_ from lineStart_[r]
    // up to lineStart_[r + 1].
    for (std::size_t y = 1; y < lineStart_.size(); ++y)
        lineStart_[y] += lineStart_[y - 1];
    linesBySource_.resize(lineSources.size());
    std::vector<std::size_t> next(lineStart_.begin(), lineStart_.end() - 1);
    // Each entry is the byte offset of the line's first canvas pixel.
    for (std::size_t line = 0; line < lineSources.size(); ++line)
        linesBySource_[next[lineSources[line]]++] = line * lineStep;
}

void NearestStretch::takeRow(int y, const std::uint8_t* pixels)
{
    const std::size_t row = static_cast<std::size_t>(y);
    // Rows at or past the source height copy nothing.
    if (row + 1 >= lineStart_.size())
        return;
    std::uint8_t* base = canvas_.pixels.data();
    // A source row can feed several canvas lines when enlarging, or none when shrinking.
    for (std::size_t i = lineStart_[row]; i < lineStart_[row + 1]; ++i) {
        std::uint8_t* to = base + linesBySource_[i];
        for (const std::size_t offset : sampleOffsets_) {
            std::memcpy(to, pixels + offset, 3);
            to += pixelStep_;
        }
    }
}

}  // namespace druvenke
