#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/heif/declared_pictures.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_boxes.h"
#include "tests/support/heif_grid_fixture.h"

namespace druvenke {
namespace {

using test::Bytes;

// Files the encoders write, read as libheif will: the parsing of boxes, items, parameter sets
// and sequence headers must find exactly the sizes the encoders coded (sides a multiple of 16,
// which HEVC codes without padding).
TEST(DeclaredPictures, AreTheSizesTheEncodersCoded)
{
    const RgbPicture picture(96, 64, 90);
    test::HeifOptions tenBits;
    tenBits.bitDepth = 10;
    test::HeifOptions avif;
    avif.avif = true;
    test::HeifOptions withThumbnail;
    withThumbnail.thumbnailSize = 80;
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t pixels;
    };
    const Case cases[] = {
        {"HEIC", test::encodeTestHeif(picture), 96 * 64},
        {"10-bit HEIC", test::encodeTestHeif(picture, tenBits), 96 * 64},
        {"AVIF", test::encodeTestHeif(picture, avif), 96 * 64},
        {"HEIC and thumbnail", test::encodeTestHeif(RgbPicture(160, 128, 90), withThumbnail),
         160 * 128},
        // Its 3 x 2 tiles of 128 x 128, each decoded whole, more than the canvas they cover.
        {"grid", test::encodeTestHeifGrid(RgbPicture(300, 200, 90), 128, 128), 6 * 128 * 128},
        {"not HEIF", Bytes(300, 'x'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(largestDeclaredPicture(c.bytes.data(), c.bytes.size()), c.pixels);
    }
}

using test::Fields;

// A meta box of `items` HEVC items, each made of `extents` extents that all span the whole
// file (an extent of length 0 runs to the end): nothing but item records.
Bytes itemsReadingTheWholeFile(int items, int extents)
{
    Fields entries;
    entries.number(items, 2);
    Fields locations;
    locations.number(0x44, 1).number(0x00, 1).number(items, 2);
    for (int id = 1; id <= items; ++id) {
        const Bytes entry = Fields().number(id, 2).number(0, 2).type("hvc1").number(0, 1).bytes;
        entries.append(test::fullBox("infe", 2, 0, entry));
        locations.number(id, 2).number(0, 4).number(extents, 2);
        for (int e = 0; e < extents; ++e)
            locations.number(0, 8);
    }
    return test::fullBox("meta", 0, 0,
                         Fields()
                             .append(test::fullBox("iinf", 0, 0, entries.bytes))
                             .append(test::fullBox("iloc", 1, 0, locations.bytes))
                             .bytes);
}

// Items may share bytes, as identical tiles can, but reading the same bytes for item after
// item must not cost more than the file is worth: such a file declares the most there is.
TEST(DeclaredPictures, ItemsReadingTheSameBytesOverAndOverAreOutOfProportion)
{
    constexpr std::uint64_t kOutOfProportion = ~std::uint64_t{0};
    struct Case {
        const char* name;
        int items;
        int extents;
        std::uint64_t pixels;
    };
    const Case cases[] = {
        {"a few items sharing the file", 20, 1, 0},
        {"one item of two whole files", 1, 2, kOutOfProportion},
        {"thousands of items sharing the file", 2000, 1, kOutOfProportion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = itemsReadingTheWholeFile(c.items, c.extents);
        EXPECT_EQ(largestDeclaredPicture(file.data(), file.size()), c.pixels);
    }
}

// A grid item whose record is read from its meta box's idat, from `start` on: a 40 x 24 canvas
// at 0, the iloc box's header right behind it. baseAndIndex holds the sizes of the iloc's base
// offsets (4) and extent indices, which version 1 has none of.
Bytes gridRecordInIdat(int start, std::uint8_t baseAndIndex = 0x40)
{
    const Bytes entry = test::fullBox(
        "infe", 2, 0, Fields().number(1, 2).number(0, 2).type("grid").number(0, 1).bytes);
    const Bytes iinf = test::fullBox("iinf", 0, 0, Fields().number(1, 2).append(entry).bytes);
    const Bytes idat =
        test::box("idat", Fields().number(0, 4).number(0x0028, 2).number(0x0018, 2).bytes);
    const Bytes iloc = test::fullBox("iloc", 1, 0,
                                     Fields()
                                         .number(0x44, 1)
                                         .number(baseAndIndex, 1)
                                         .number(1, 2)      // one item
                                         .number(1, 2)      // its id
                                         .number(1, 2)      // in idat
                                         .number(0, 2)      // data reference
                                         .number(start, 4)  // base offset
                                         .number(1, 2)      // one extent
                                         .number(0, 4)      // at the base
                                         .number(8, 4)      // of 8 bytes
                                         .bytes);
    return test::fullBox("meta", 0, 0, Fields().append(iinf).append(idat).append(iloc).bytes);
}

// libheif reads an idat extent as far as the box's size counted with its header, and leaves
// out one that runs further: the canvas it allocates is the one read that way.
TEST(DeclaredPictures, AGridRecordInIdatIsReadAsLibheifReadsIt)
{
    struct Case {
        const char* name;
        int start;
        std::uint8_t baseAndIndex;
        std::uint64_t pixels;
    };
    const Case cases[] = {
        {"within the box", 0, 0x40, 40 * 24},
        {"a byte past its data, into the next box's header", 1, 0x40, 0x2800 * 0x1800},
        {"past its header's length", 9, 0x40, 0},
        {"an index size in version 1, which libheif reads no index for", 1, 0x44, 0x2800 * 0x1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = gridRecordInIdat(c.start, c.baseAndIndex);
        EXPECT_EQ(largestDeclaredPicture(file.data(), file.size()), c.pixels);
    }
}

}  // namespace
}  // namespace druvenke
