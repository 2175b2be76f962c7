// HEIC files that attack the reader through what libheif 1.15 does with them, each built on one
// real 64 x 64 tile. What any of them may cost is bounded only by the decoder wall.
#pragma once

#include <cstddef>

#include "tests/support/format_fixtures.h"

namespace druvenke::test {

// The grid canvas the memory attacks ask libheif to allocate: 16000 x 16000, gigabytes of
// planes, over one tile whose stated size, and the grid's, is 64 x 64.
inline constexpr int kHugeCanvas = 16000;

// A first meta box with that small picture, and a second one (libheif keeps the last) with
// the grid.
Bytes heifWithSecondMeta();
// The grid item located twice in iloc: first (libheif's choice) its record with the huge
// canvas, then one with the canvas its ispe states.
Bytes heifLocatedTwice();
// The grid alone, its file padded with zeros to size bytes, so that the canvas is in any
// proportion one might check against the file's size.
Bytes heifWithPaddedCanvas(std::size_t size);
// A primary 'iden' item deriving from an 'iden' item, and so on depth times, over the tile.
Bytes heifWithIdenChain(int depth);
// The tile's hvcC with its sequence parameter set repeated units times, shared by the primary
// tile and items more hidden items besides.
Bytes heifWithSharedParameterSets(int items, int units);
// A grid of columns x rows cells that are all one tile (side x side, a photo-like picture):
// its one item referred to by every cell. The canvas is the cells' own size, or
// canvasWidth x canvasHeight where given.
Bytes heifGridRepeatingOneTile(int side, int columns, int rows, int canvasWidth = 0,
                               int canvasHeight = 0);

}  // namespace druvenke::test
