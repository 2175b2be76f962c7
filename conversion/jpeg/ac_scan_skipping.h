// A progressive JPEG decoded at 1/8 builds most of its components from their DC coefficients
// alone: libjpeg's 1x1 inverse DCT reads nothing else. Yet every AC scan would be Huffman
// decoded, two thirds of the work on a real photo. This finds those scans by their markers
// and hands libjpeg the stream without them.
//
// The picture stays byte-identical: the skipped coefficients are never read, and block
// smoothing (which can rewrite DC values) never runs for a photo whose first nine AC
// coefficients end fully refined, the only photos whose scans are skipped. Anything libjpeg
// would warn about or refuse in a scan header, a table or the marker structure (a photo cut
// short included) keeps the whole stream, so such photos warn and fail exactly as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace druvenke {

struct StreamPiece {
    const std::uint8_t* data;
    std::size_t size;
};

// The pieces of data (in order) that make the stream without the AC scans of the components
// in dcOnlyComponents (bit c: the frame's component c). Empty when no scan can be skipped
// safely: not a progressive Huffman-coded photo, more than scanLimit scans, anything
// irregular, or AC coefficients 1 to 9 of a component not fully refined at its end. Reads
// only markers and scans the entropy-coded data for the next marker.
std::vector<StreamPiece> streamWithoutAcScans(const std::uint8_t* data, std::size_t size,
                                              unsigned dcOnlyComponents, int scanLimit);

}  // namespace druvenke
