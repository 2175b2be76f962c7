#include "tests/support/heif_grid_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/heif_boxes.h"

namespace druvenke::test {
namespace {

[[noreturn]] void failed(const std::string& what)
{
    throw std::runtime_error("grid fixture: " + what);
}

// ------------------------------------------------------------------- reading a tile's file

// A box of a file: where its header, its content and the box end.
struct Box {
    std::string type;
    std::size_t start = 0;
    std::size_t content = 0;
    std::size_t end = 0;
};

// A big-endian number of size bytes (0 to 8) at at, moving at past it.
std::uint64_t number(const Bytes& bytes, std::size_t& at, int size)
{
    if (at + static_cast<std::size_t>(size) > bytes.size())
        failed("a field past the end of the file");
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[at++];
    return value;
}

// The boxes from begin to end, one level deep. libheif writes no 64-bit or open-ended sizes
// into files this small.
std::vector<Box> boxesIn(const Bytes& bytes, std::size_t begin, std::size_t end)
{
    std::vector<Box> boxes;
    while (begin < end) {
        std::size_t at = begin;
        const std::size_t size = number(bytes, at, 4);
        if (size < 8 || size > end - begin)
            failed("a box's size");
        boxes.push_back({std::string(bytes.begin() + begin + 4, bytes.begin() + begin + 8), begin,
                         begin + 8, begin + size});
        begin += size;
    }
    return boxes;
}

Box find(const std::vector<Box>& boxes, const char* type)
{
    for (const Box& box : boxes)
        if (box.type == type)
            return box;
    failed(std::string("no '") + type + "' box");
}

// The properties ipma gives the file's one item, from ipco.
std::vector<std::pair<Bytes, bool>> propertiesOf(const Bytes& file, const Box& iprp)
{
    const std::vector<Box> children = boxesIn(file, iprp.content, iprp.end);
    const Box ipcoBox = find(children, "ipco");
    const std::vector<Box> ipco = boxesIn(file, ipcoBox.content, ipcoBox.end);
    const Box ipma = find(children, "ipma");
    std::size_t at = ipma.content;
    const auto version = number(file, at, 1);
    const bool wideIndices = (number(file, at, 3) & 1) != 0;
    if (number(file, at, 4) != 1)
        failed("a tile's file has more than one item with properties");
    number(file, at, version < 1 ? 2 : 4);  // the item's ID
    std::vector<std::pair<Bytes, bool>> properties;
    for (auto count = number(file, at, 1); count > 0; --count) {
        const auto association = number(file, at, wideIndices ? 2 : 1);
        const int indexBits = wideIndices ? 15 : 7;
        const auto index = association & ((1u << indexBits) - 1);
        if (index == 0 || index > ipco.size())
            failed("a property index");
        const Box& property = ipco[index - 1];
        properties.emplace_back(Bytes(file.begin() + property.start, file.begin() + property.end),
                                (association >> indexBits) != 0);
    }
    return properties;
}

// The data iloc places for the file's one item: its extents, joined.
Bytes itemData(const Bytes& file, const Box& iloc)
{
    std::size_t at = iloc.content;
    const auto version = number(file, at, 1);
    number(file, at, 3);
    const auto sizes = static_cast<int>(number(file, at, 2));
    const int offsetSize = sizes >> 12 & 15;
    const int lengthSize = sizes >> 8 & 15;
    const int baseSize = sizes >> 4 & 15;
    const int indexSize = version > 0 ? sizes & 15 : 0;
    if (number(file, at, version < 2 ? 2 : 4) != 1)
        failed("a tile's file has more than one item");
    number(file, at, version < 2 ? 2 : 4);  // the item's ID
    if (version > 0 && (number(file, at, 2) & 15) != 0)
        failed("a tile's data outside the file's own bytes");
    number(file, at, 2);  // data_reference_index
    const auto base = number(file, at, baseSize);
    Bytes data;
    for (auto extents = number(file, at, 2); extents > 0; --extents) {
        number(file, at, indexSize);
        const auto offset = base + number(file, at, offsetSize);
        const auto length = number(file, at, lengthSize);
        if (offset + length > file.size())
            failed("a tile's data past the end of the file");
        data.insert(data.end(), file.begin() + offset, file.begin() + offset + length);
    }
    return data;
}

// picture's tile at column, row; its part past the picture's edge, which the grid crops
// away, repeats the edge pixels.
RgbPicture tileOf(const RgbPicture& picture, int column, int row, int width, int height)
{
    RgbPicture tile(width, height);
    for (int y = 0; y < height; ++y) {
        const int fromY = std::min(row * height + y, picture.height - 1);
        for (int x = 0; x < width; ++x) {
            const int fromX = std::min(column * width + x, picture.width - 1);
            std::memcpy(tile.row(y) + 3 * x, picture.row(fromY) + 3 * fromX, 3);
        }
    }
    return tile;
}

// ------------------------------------------------------------------- writing the grid's file

struct Grid {
    int columns = 0;
    int rows = 0;
    int width = 0;  // the picture's size, which the tiles cover
    int height = 0;
    int orientation = 1;
    std::vector<HeifTile> tiles;  // row by row

    std::uint32_t gridId() const { return static_cast<std::uint32_t>(tiles.size()) + 1; }
};

// The ImageGrid the grid item's data is: rows and columns less one, then the output size,
// in 32 bits only when 16 will not do.
Bytes gridDescriptor(const Grid& grid)
{
    const bool wide = grid.width > 0xFFFF || grid.height > 0xFFFF;
    return Fields()
        .number(0, 1)
        .number(wide ? 1 : 0, 1)
        .number(grid.rows - 1, 1)
        .number(grid.columns - 1, 1)
        .number(grid.width, wide ? 4 : 2)
        .number(grid.height, wide ? 4 : 2)
        .bytes;
}

// Items 1 to n are the tiles, with their data one after another from dataStart; the grid's
// own data is in idat. Version 1 for the construction method; offsets and lengths 32 bits.
Bytes iloc(const Grid& grid, std::size_t dataStart)
{
    Fields items;
    items.number(4 << 12 | 4 << 8, 2).number(grid.tiles.size() + 1, 2);
    // Each item: its ID, construction method, data reference (this file) and one extent.
    std::size_t offset = dataStart;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        const std::size_t length = grid.tiles[i].data.size();
        items.number(i + 1, 2).number(0, 2).number(0, 2).number(1, 2);
        items.number(offset, 4).number(length, 4);
        offset += length;
    }
    items.number(grid.gridId(), 2).number(1, 2).number(0, 2).number(1, 2);
    items.number(0, 4).number(gridDescriptor(grid).size(), 4);
    return fullBox("iloc", 1, 0, items.bytes);
}

Bytes infe(std::uint32_t id, const char* type, bool hidden)
{
    return fullBox("infe", 2, hidden ? 1 : 0,
                   Fields().number(id, 2).number(0, 2).type(type).number(0, 1).bytes);
}

Bytes iinf(const Grid& grid)
{
    Fields entries;
    entries.number(grid.tiles.size() + 1, 2);
    for (std::size_t i = 0; i < grid.tiles.size(); ++i)
        entries.append(infe(static_cast<std::uint32_t>(i + 1), "hvc1", true));
    entries.append(infe(grid.gridId(), "grid", false));
    return fullBox("iinf", 0, 0, entries.bytes);
}

Bytes iref(const Grid& grid)
{
    Fields tiles;
    tiles.number(grid.gridId(), 2).number(grid.tiles.size(), 2);
    for (std::size_t i = 0; i < grid.tiles.size(); ++i)
        tiles.number(i + 1, 2);
    return fullBox("iref", 0, 0, box("dimg", tiles.bytes));
}

// The irot that turns a picture stored for orientation upright: a quarter turn
// anticlockwise for each step.
Bytes irot(int orientation)
{
    const int quarters = orientation == 8 ? 1 : orientation == 3 ? 2 : 3;
    return box("irot", Fields().number(quarters, 1).bytes);
}

// The tiles' properties, each kept once as phones do (the tiles share their hvcC and ispe),
// and the grid's ispe and turn; ipma's indices are 15 bits.
Bytes iprp(const Grid& grid)
{
    std::vector<Bytes> ipco;
    const auto indexOf = [&ipco](const Bytes& property) -> std::size_t {
        const auto found = std::find(ipco.begin(), ipco.end(), property);
        if (found != ipco.end())
            return static_cast<std::size_t>(found - ipco.begin()) + 1;
        ipco.push_back(property);
        return ipco.size();
    };
    Fields ipma;
    ipma.number(grid.tiles.size() + 1, 4);
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        const auto& properties = grid.tiles[i].properties;
        ipma.number(i + 1, 2).number(properties.size(), 1);
        for (const auto& [property, essential] : properties)
            ipma.number((essential ? 0x8000 : 0) | indexOf(property), 2);
    }
    const Bytes ispe =
        fullBox("ispe", 0, 0, Fields().number(grid.width, 4).number(grid.height, 4).bytes);
    const bool turned = grid.orientation != 1;
    ipma.number(grid.gridId(), 2).number(turned ? 2 : 1, 1).number(indexOf(ispe), 2);
    if (turned)  // a transformation: essential
        ipma.number(0x8000 | indexOf(irot(grid.orientation)), 2);
    Fields boxes;
    for (const Bytes& property : ipco)
        boxes.append(property);
    return box(
        "iprp",
        Fields().append(box("ipco", boxes.bytes)).append(fullBox("ipma", 0, 1, ipma.bytes)).bytes);
}

Bytes meta(const Grid& grid, std::size_t dataStart)
{
    const Bytes hdlr = pictureHandler();
    return fullBox("meta", 0, 0,
                   Fields()
                       .append(hdlr)
                       .append(fullBox("pitm", 0, 0, Fields().number(grid.gridId(), 2).bytes))
                       .append(iloc(grid, dataStart))
                       .append(iinf(grid))
                       .append(iref(grid))
                       .append(iprp(grid))
                       .append(box("idat", gridDescriptor(grid)))
                       .bytes);
}

}  // namespace

HeifTile encodeHeifTile(const RgbPicture& picture, int quality)
{
    HeifOptions options;
    options.quality = quality;
    const Bytes file = encodeTestHeif(picture, options);
    const std::vector<Box> top = boxesIn(file, 0, file.size());
    const Box meta = find(top, "meta");
    const std::vector<Box> children = boxesIn(file, meta.content + 4, meta.end);
    return {propertiesOf(file, find(children, "iprp")), itemData(file, find(children, "iloc"))};
}

Bytes encodeTestHeifGrid(const RgbPicture& picture, int tileWidth, int tileHeight, int orientation,
                         int quality)
{
    if (orientation != 1 && orientation != 3 && orientation != 6 && orientation != 8)
        failed("an orientation other than a turn");
    if (tileWidth < 64 || tileHeight < 64)
        failed("tiles under 64 pixels a side, which libheif would put in a grid of their own");
    Grid grid;
    grid.orientation = orientation;
    grid.columns = (picture.width + tileWidth - 1) / tileWidth;
    grid.rows = (picture.height + tileHeight - 1) / tileHeight;
    if (grid.columns > 256 || grid.rows > 256)
        failed("more than 256 rows or columns of tiles");
    grid.width = picture.width;
    grid.height = picture.height;
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column)
            grid.tiles.push_back(
                encodeHeifTile(tileOf(picture, column, row, tileWidth, tileHeight), quality));

    const Bytes ftyp =
        box("ftyp", Fields().type("heic").number(0, 4).type("mif1").type("heic").bytes);
    // The meta box's size does not depend on the offsets it holds: measure it, then place the
    // tiles' data after it.
    const std::size_t dataStart = ftyp.size() + meta(grid, 0).size() + 8;
    Fields mdat;
    for (const HeifTile& tile : grid.tiles)
        mdat.append(tile.data);
    return Fields()
        .append(ftyp)
        .append(meta(grid, dataStart))
        .append(box("mdat", mdat.bytes))
        .bytes;
}

}  // namespace druvenke::test
