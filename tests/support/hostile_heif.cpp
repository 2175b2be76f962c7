/*
 * Builds HEIC files by hand around a libheif-encoded tile, with item layouts libheif itself would
 * not write: a grid located twice, a second meta box, long iden chains, a canvas far larger than
 * its tile, repeated parameter sets. HeifFile holds the items and a deduplicated ipco list.
 * Callers first register each property box through property(), keep the 1-based index it returns
 * in the item, then call file(). file() measures the meta box once with offsets from zero, then
 * writes it again with the real start of mdat. Each item's bytes go to idat or mdat in item order,
 * and iloc gives each location its own entry in that same order, so offsets and data stay in step.
 */
#include "tests/support/hostile_heif.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/heif_boxes.h"
#include "tests/support/heif_grid_fixture.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke::test {
namespace {

constexpr int kTileSide = 64;

// An item of the file: its data (one extent each, none for no bytes; an item located twice
// has two), in idat or in mdat, its properties (indices into ipco from 1, and whether essential)
// and the items it is derived from.
struct Item {
    std::uint32_t id = 0;
    const char* type = "hvc1";
    bool hidden = false;
    bool inIdat = false;
    // Each entry becomes a separate iloc entry under the same ID, and an empty one gets an entry
    // with zero extents.
    std::vector<Bytes> locations;
    // Indices come from HeifFile::property on the same file, so they only mean something in that
    // file's ipco.
    std::vector<std::pair<std::size_t, bool>> properties;
    std::vector<std::uint32_t> derivedFrom;
};

// A HEIF file's meta box and data, every item ID and count in 32 bits.
class HeifFile {
public:
    // Written to pitm as a 32-bit ID; it stays 1 unless a builder changes it.
    std::uint32_t primary = 1;
    std::vector<Item> items;

    // Returns the 1-based ipco index of box, appending it only when no byte-equal box is there
    // yet. Items built from the same tile therefore point to one entry, and the first box
    // registered on an empty file gets index 1.
    std::size_t property(const Bytes& box)
    {
        const auto found = std::find(ipco_.begin(), ipco_.end(), box);
        if (found != ipco_.end())
            return static_cast<std::size_t>(found - ipco_.begin()) + 1;
        ipco_.push_back(box);
        return ipco_.size();
    }

    // The meta box, its mdat extents counted from dataStart.
    Bytes meta(std::size_t dataStart) const
    {
        const Bytes hdlr = pictureHandler();
        // pitm is version 1 so that the primary ID takes 32 bits like every other ID here.
        return fullBox("meta", 0, 0,
                       Fields()
                           .append(hdlr)
                           .append(fullBox("pitm", 1, 0, Fields().number(primary, 4).bytes))
                           .append(iloc(dataStart))
                           .append(iinf())
                           .append(iref())
                           .append(iprp())
                           .append(box("idat", idat()))
                           .bytes);
    }

    // Joins the mdat items' locations in item order, the same order in which iloc advances its
    // mdat offsets, so each extent lands on its bytes; idat items add nothing here.
    Bytes mdat() const
    {
        Fields data;
        for (const Item& item : items) {
            if (!item.inIdat) {
                for (const Bytes& location : item.locations)
                    data.append(location);
            }
        }
        return box("mdat", data.bytes);
    }

    // ftyp, the meta boxes (before first, then this file's), padding, mdat.
    Bytes file(const Bytes& before = {}, std::size_t padding = 0) const
    {
        const Bytes ftyp =
            box("ftyp", Fields().type("heic").number(0, 4).type("mif1").type("heic").bytes);
        // A free box is padding zero bytes after its own 8-byte header, or nothing at all when
        // padding is 0.
        const Bytes free = padding > 0 ? box("free", Bytes(padding, 0)) : Bytes();
        // The meta box's size does not depend on the offsets it holds.
        const std::size_t dataStart =
            ftyp.size() + before.size() + meta(0).size() + free.size() + 8;
        return Fields()
            .append(ftyp)
            .append(before)
            .append(meta(dataStart))
            .append(free)
            .append(mdat())
            .bytes;
    }

private:
    // The idat items' locations in item order; iloc counts their offsets from 0, the start of
    // idat's content.
    Bytes idat() const
    {
        Fields data;
        for (const Item& item : items) {
            if (item.inIdat) {
                for (const Bytes& location : item.locations)
                    data.append(location);
            }
        }
        return data.bytes;
    }

    // Version 2, with 0x44 giving 4-byte offsets and lengths, then a byte giving no base offset or
    // index, then a 32-bit entry count. Construction method 1 marks idat and 0 marks mdat. Two
    // separate running offsets track where each item's bytes sit in its own store.
    Bytes iloc(std::size_t dataStart) const
    {
        Fields entries;
        std::uint32_t count = 0;
        std::size_t inMdat = dataStart;
        std::size_t inIdat = 0;
        for (const Item& item : items) {
            for (const Bytes& location : item.locations) {
                std::size_t& offset = item.inIdat ? inIdat : inMdat;
                entries.number(item.id, 4).number(item.inIdat ? 1 : 0, 2).number(0, 2);
                // No bytes: no extent (one of length 0 would run to the end).
                if (location.empty()) {
                    entries.number(0, 2);
                } else {
                    entries.number(1, 2).number(offset, 4).number(location.size(), 4);
                    offset += location.size();
                }
                ++count;
            }
        }
        return fullBox(
            "iloc", 2, 0,
            Fields().number(0x44, 1).number(0, 1).number(count, 4).append(entries.bytes).bytes);
    }

    // iinf version 1 counts entries in 32 bits. Each infe is version 3, so its ID is 32 bits,
    // followed by protection index 0, the item type and an empty name; flag 1 hides the item.
    Bytes iinf() const
    {
        Fields entries;
        entries.number(items.size(), 4);
        for (const Item& item : items) {
            entries.append(fullBox(
                "infe", 3, item.hidden ? 1 : 0,
                Fields().number(item.id, 4).number(0, 2).type(item.type).number(0, 1).bytes));
        }
        return fullBox("iinf", 1, 0, entries.bytes);
    }

    // One dimg reference per derived item, version 1 for 32-bit IDs. derivedFrom may repeat an ID,
    // and iref is written even when it holds no references.
    Bytes iref() const
    {
        Fields references;
        for (const Item& item : items) {
            if (item.derivedFrom.empty())
                continue;
            Fields reference;
            reference.number(item.id, 4).number(item.derivedFrom.size(), 2);
            for (const std::uint32_t from : item.derivedFrom)
                reference.number(from, 4);
            references.append(box("dimg", reference.bytes));
        }
        return fullBox("iref", 1, 0, references.bytes);
    }

    // ipma version 1 with flag 1 takes 32-bit item IDs and 2-byte associations: the top bit marks
    // essential, the low 15 bits hold the ipco index. Every item gets an entry, even one with no
    // properties.
    Bytes iprp() const
    {
        Fields ipma;
        ipma.number(items.size(), 4);
        for (const Item& item : items) {
            ipma.number(item.id, 4).number(item.properties.size(), 1);
            for (const auto& [index, essential] : item.properties)
                ipma.number((essential ? 0x8000 : 0) | index, 2);
        }
        Fields boxes;
        for (const Bytes& property : ipco_)
            boxes.append(property);
        return box("iprp", Fields()
                               .append(box("ipco", boxes.bytes))
                               .append(fullBox("ipma", 1, 1, ipma.bytes))
                               .bytes);
    }

    std::vector<Bytes> ipco_;
};

Bytes ispe(int width, int height)
{
    return fullBox("ispe", 0, 0, Fields().number(width, 4).number(height, 4).bytes);
}

// The ImageGrid record: rows x columns cells over a canvas of width x height.
Bytes gridRecord(int width, int height, int columns = 1, int rows = 1)
{
    // Version 0 and flags 0, so the canvas is written in 16 bits, which kHugeCanvas fits. The
    // record is eight bytes; gridRecord(64, 64) is 0, 0, 0, 0, 0, 64, 0, 64.
    return Fields()
        .number(0, 1)
        .number(0, 1)
        .number(rows - 1, 1)
        .number(columns - 1, 1)
        .number(width, 2)
        .number(height, 2)
        .bytes;
}

// Encoded on the first call and kept for the rest of the run, so every fixture using it carries
// the same bytes and the encoder runs only once.
const HeifTile& tile()
{
    static const HeifTile encoded = encodeHeifTile(RgbPicture(kTileSide, kTileSide, 150));
    return encoded;
}

// Item id, the tile (by default the 64 x 64 one): its properties and data.
Item tileItem(HeifFile& file, std::uint32_t id, bool hidden, const HeifTile& encoded = tile())
{
    // The tile's coded data becomes its single mdat location. Each property goes through
    // file.property, so items built from the same tile share ipco entries.
    Item item;
    item.id = id;
    item.hidden = hidden;
    item.locations = {encoded.data};
    for (const auto& [property, essential] : encoded.properties)
        item.properties.emplace_back(file.property(property), essential);
    return item;
}

// A grid item 2 over the tile (item 1), located at each of records in turn, stating 64 x 64.
HeifFile gridOverTile(const std::vector<Bytes>& records)
{
    // The grid sits in idat with one location per record, each a separate iloc entry of item 2.
    // Only its ispe states 64 x 64, whatever the records say.
    HeifFile file;
    file.items.push_back(tileItem(file, 1, true));
    Item grid;
    grid.id = 2;
    grid.type = "grid";
    grid.inIdat = true;
    grid.locations = records;
    grid.properties = {{file.property(ispe(kTileSide, kTileSide)), false}};
    grid.derivedFrom = {1};
    file.items.push_back(grid);
    file.primary = 2;
    return file;
}

// The hvcC box with its SPS units (NAL type 33) repeated units times in their array.
Bytes withRepeatedSps(const Bytes& hvcC, int units)
{
    // The header: the box's 8 bytes, then 22 of the configuration, then the arrays.
    std::size_t at = 8 + 22;
    Fields rebuilt;
    // Keeps the 22 configuration bytes and the array count at byte 30, unchanged. The 8-byte
    // header is dropped; box() writes a new one at the end with the new size.
    rebuilt.append(Bytes(hvcC.begin() + 8, hvcC.begin() + at + 1));
    const int arrays = hvcC[at++];
    for (int a = 0; a < arrays; ++a) {
        // Each array is a byte whose low 6 bits give the NAL type, a 2-byte unit count, then the
        // units, each kept together with its 2-byte length prefix.
        const std::uint8_t kind = hvcC[at];
        const int count = hvcC[at + 1] << 8 | hvcC[at + 2];
        at += 3;
        std::vector<Bytes> nals;
        for (int n = 0; n < count; ++n) {
            const std::size_t length = hvcC[at] << 8 | hvcC[at + 1];
            nals.emplace_back(hvcC.begin() + at, hvcC.begin() + at + 2 + length);
            at += 2 + length;
        }
        // Only the first SPS is kept, repeated units times, and the count written next is the new
        // one; units 1000 gives a count of 1000.
        if ((kind & 0x3F) == 33)
            nals.assign(static_cast<std::size_t>(units), nals.front());
        rebuilt.number(kind, 1).number(nals.size(), 2);
        for (const Bytes& nal : nals)
            rebuilt.append(nal);
    }
    return box("hvcC", rebuilt.bytes);
}

}  // namespace

Bytes heifGridRepeatingOneTile(int side, int columns, int rows, int canvasWidth, int canvasHeight)
{
    // A zero or negative canvas size means the cells' own size; side 64 with 4 columns and 3 rows
    // gives 256 x 192.
    const int width = canvasWidth > 0 ? canvasWidth : side * columns;
    const int height = canvasHeight > 0 ? canvasHeight : side * rows;
    HeifFile file;
    // This tile is a photo-like picture encoded at this call's side, not the shared 64 x 64 tile.
    file.items.push_back(tileItem(file, 1, true, encodeHeifTile(photoLikePicture(side, side))));
    Item grid;
    grid.id = 2;
    grid.type = "grid";
    grid.inIdat = true;
    grid.locations = {gridRecord(width, height, columns, rows)};
    grid.properties = {{file.property(ispe(width, height)), false}};
    // columns times rows references, all to item 1, so every cell decodes the same tile; 4 x 3
    // gives twelve references.
    grid.derivedFrom.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 1);
    file.items.push_back(grid);
    file.primary = 2;
    return file.file();
}

Bytes heifWithSecondMeta()
{
    // This meta box, whose record states 64 x 64, goes before the huge grid's meta as file()'s
    // before argument, which dataStart also counts.
    const HeifFile small = gridOverTile({gridRecord(kTileSide, kTileSide)});
    // Its own data is not there: only its meta box is read, and then passed over.
    const Bytes first = small.meta(0);
    return gridOverTile({gridRecord(kHugeCanvas, kHugeCanvas)}).file(first);
}

Bytes heifLocatedTwice()
{
    // Both records go in idat, 8 bytes each: the huge one at offset 0 and the small one at 8,
    // under two iloc entries for item 2.
    return gridOverTile({gridRecord(kHugeCanvas, kHugeCanvas), gridRecord(kTileSide, kTileSide)})
        .file();
}

Bytes heifWithPaddedCanvas(std::size_t size)
{
    const HeifFile file = gridOverTile({gridRecord(kHugeCanvas, kHugeCanvas)});
    // The free box's 8-byte header counts toward size. An unpadded 2000 bytes and a size of 10000
    // give 7992 zero bytes and a file of exactly 10000. When size leaves no room past that header,
    // the file stays unpadded.
    const std::size_t unpadded = file.file().size();
    return file.file({}, size > unpadded + 8 ? size - unpadded - 8 : 0);
}

Bytes heifWithIdenChain(int depth)
{
    HeifFile file;
    // Registered first in an empty file, this ispe gets index 1, which every iden item states as
    // its size.
    const std::size_t size = file.property(ispe(kTileSide, kTileSide));
    for (int i = 1; i <= depth; ++i) {
        Item iden;
        iden.id = static_cast<std::uint32_t>(i);
        iden.type = "iden";
        iden.hidden = i > 1;
        iden.properties = {{size, false}};
        // One empty location gives the item an iloc entry with no extents and no bytes in mdat.
        iden.locations = {Bytes()};
        // Item i derives from i + 1, so depth 3 gives 1 to 2 to 3 to the tile as item 4; only item
        // 1, the primary, is visible.
        iden.derivedFrom = {static_cast<std::uint32_t>(i + 1)};
        file.items.push_back(iden);
    }
    file.items.push_back(tileItem(file, static_cast<std::uint32_t>(depth + 1), true));
    file.primary = 1;
    return file.file();
}

Bytes heifWithSharedParameterSets(int items, int units)
{
    std::vector<std::pair<Bytes, bool>> properties;
    for (const auto& [property, essential] : tile().properties) {
        // Bytes 4 to 8 of a box are its type.
        const bool parameterSets =
            std::string(property.begin() + 4, property.begin() + 8) == "hvcC";
        properties.emplace_back(parameterSets ? withRepeatedSps(property, units) : property,
                                essential);
    }
    HeifFile file;
    // items + 1 items each carry their own copy of the tile's data, with item 1 visible and
    // primary by default. After the first item, property() finds the rebuilt hvcC already in ipco,
    // so all items point to one entry.
    for (int i = 1; i <= items + 1; ++i) {
        Item item;
        item.id = static_cast<std::uint32_t>(i);
        item.hidden = i > 1;
        item.locations = {tile().data};
        for (const auto& [property, essential] : properties)
            item.properties.emplace_back(file.property(property), essential);
        file.items.push_back(item);
    }
    return file.file();
}

}  // namespace druvenke::test
