// The nearest-neighbour stretch of a decoded picture onto the result canvas, fed one decoded
// row at a time, so that the decoded picture never has to be held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/base/decoded_row_sink.h"
#include "conversion/base/rgb_picture.h"

namespace druvenke {

// Fills the whole canvas from a sourceWidth x sourceHeight picture, turned upright as the
// EXIF orientation (1 to 8) asks. Each canvas pixel takes the source pixel under its centre:
// rows and columns are dropped or repeated, never averaged. Every source row is taken as it
// arrives and copied to the canvas pixels that sample it; the canvas must outlive this.
class NearestStretch final : public DecodedRowSink {
public:
    NearestStretch(int sourceWidth, int sourceHeight, int orientation, RgbPicture& canvas);

    // Row y of the source (0 <= y < sourceHeight), sourceWidth pixels.
    void takeRow(int y, const std::uint8_t* pixels) override;

private:
    RgbPicture& canvas_;
    // Each source row lands on canvas lines: canvas rows, or canvas columns when the
    // orientation swaps the axes. linesBySource_[lineStart_[y] .. lineStart_[y + 1]) are the
    // lines of source row y, as byte offsets into the canvas.
    std::vector<std::size_t> lineStart_;
    std::vector<std::size_t> linesBySource_;
    // Along a line: the canvas step of each pixel and the byte offset it samples in the row.
    std::size_t pixelStep_ = 3;
    std::vector<std::size_t> sampleOffsets_;
};

}  // namespace druvenke
