// A HEIC photo as phones write it: the picture cut into tiles, each a hidden HEVC item of its
// own, and a primary 'grid' item that lays them out in rows and crops the last row and column
// to the picture's size. libheif reads such files but cannot write them, so the file is put
// together here from tiles libheif encodes one by one.
#pragma once

#include <utility>
#include <vector>

#include "conversion/base/rgb_picture.h"
#include "tests/support/format_fixtures.h"

namespace druvenke::test {

// A picture as libheif encodes it alone, taken apart again to go into a file put together
// here: its item's properties (each a whole box, and whether it is essential) and its coded
// data.
struct HeifTile {
    std::vector<std::pair<Bytes, bool>> properties;
    Bytes data;
};
HeifTile encodeHeifTile(const RgbPicture& picture, int quality = 90);

// picture as a grid of tileWidth x tileHeight tiles (at most 256 rows and columns, at least 64
// pixels a side: libheif wraps a smaller picture in a grid of its own); the last row and
// column run past the picture's edge when its size is not a multiple of the tile's.
// A turn (EXIF orientation 3, 6 or 8) is the grid item's irot, where phones put it. quality
// is the tiles' encoder quality.
Bytes encodeTestHeifGrid(const RgbPicture& picture, int tileWidth, int tileHeight,
                         int orientation = 1, int quality = 90);

}  // namespace druvenke::test
