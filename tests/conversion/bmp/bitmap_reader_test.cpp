/*
 * Tests the bitmap reader through readBitmap, readBitmapRows and BitmapFile. Each test builds a
 * file with the fixture's encodeBitmap or bitmapWithData, decodes it, and compares the result with
 * the picture that was encoded. The cases cover every stored form, bit-field scaling, RLE escapes,
 * and short files whose missing pixels turn grey with a warning. They also cover the pixel offset,
 * refusals with their error texts, the 2^28-pixel limit and the memory budget. Several reads run
 * under LargestAllocation to check that a bad or short file never leads to a large allocation.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/bmp/bitmap_reader.h"
#include "conversion/messages/error_texts.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/largest_allocation.h"

namespace druvenke {
namespace {

using test::BitmapForm;
using test::bitmapWithData;
using test::encodeBitmap;
using test::knownColours;
using test::Rgb;
using test::set16;
using test::set32;
using test::at::kBitCount;
using test::at::kCompression;
using test::at::kHeaderSize;
using test::at::kHeight;
using test::at::kPixelOffset;
using test::at::kPlanes;
using test::at::kUsedColours;
using test::at::kWidth;

// Reads with readBitmap's default arguments. Tests that need a warning or a budget call readBitmap
// or readBitmapRows directly.
RgbPicture decode(const std::vector<std::uint8_t>& bytes)
{
    return readBitmap(bytes.data(), bytes.size());
}

// Finds a fixture form by its name. An unknown name throws invalid_argument, so a misspelt case
// fails instead of testing the wrong form.
const BitmapForm& form(const std::string& name)
{
    for (const BitmapForm& f : test::everyBitmapForm())
        if (name == f.name)
            return f;
    throw std::invalid_argument(name);
}

// Five pixels wide, so that the rows of every depth need padding.
RgbPicture sample(const BitmapForm& f)
{
    // With five columns, a row is 15 bytes at 24 bits, 5 at 8 bits and 3 at 4 bits, so each one is
    // padded to a multiple of four.
    return knownColours(5, 3, test::coloursOf(f));
}

TEST(BitmapReader, EveryFormGivesTheSamePixels)
{
    for (const BitmapForm& f : test::everyBitmapForm()) {
        SCOPED_TRACE(f.name);
        const RgbPicture expected = sample(f);
        // The encoder pads the rows and orders them bottom-up or top-down as the form says, so
        // equal pixels show that the reader undoes each layout.
        const RgbPicture picture = decode(encodeBitmap(expected, f));
        EXPECT_EQ(picture.width, 5);
        EXPECT_EQ(picture.height, 3);
        EXPECT_EQ(picture.pixels, expected.pixels);
    }
}

TEST(BitmapReader, ScalesMasksOfAnyWidthToEightBits)
{
    struct Case {
        const char* name;
        int bitCount;
        std::array<std::uint32_t, 3> masks;
        std::uint32_t pixel;
        Rgb expected;
    };
    // Each channel is its field scaled to 0..255. In 0x4210 each 5-bit field holds 16, and 16 of
    // 31 gives 132. 512 of 1023 gives 128, and 1023 gives 255. A set 1-bit field gives 255 and an
    // empty mask gives 0. The 24-bit red field 0x800000 gives 128, and the 8-bit 0x7F stays 127.
    const Case cases[] = {
        {"5-bit halves", 16, {0x7C00, 0x03E0, 0x001F}, 0x4210, {132, 132, 132}},
        {"10-bit", 32, {0x3FF00000, 0x000FFC00, 0x3FF}, 512u << 20 | 1023u << 10, {128, 255, 0}},
        {"1-bit and empty", 16, {0x8000, 0x0001, 0}, 0x8000, {255, 0, 0}},
        {"24-bit", 32, {0xFFFFFF00, 0, 0xFF}, 0x8000007F, {128, 0, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BitmapForm f{c.name, 40, c.bitCount, 3, c.masks, false};
        const std::vector<std::uint8_t> data = {
            static_cast<std::uint8_t>(c.pixel), static_cast<std::uint8_t>(c.pixel >> 8),
            static_cast<std::uint8_t>(c.pixel >> 16), static_cast<std::uint8_t>(c.pixel >> 24)};
        // The pixel is written as four little-endian bytes. For a 16-bit depth, the upper two
        // bytes only pad the one-pixel row to four bytes.
        const RgbPicture picture = decode(bitmapWithData(f, 1, 1, {}, data));
        EXPECT_EQ(picture.pixels, std::vector<std::uint8_t>(c.expected.begin(), c.expected.end()));
    }
}

// Rows from the top, one character per pixel: a palette index, or '.' for black.
std::vector<std::string> indexRows(const RgbPicture& picture, const std::vector<Rgb>& palette)
{
    std::vector<std::string> rows;
    for (int y = 0; y < picture.height; ++y) {
        std::string row;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.row(y) + 3 * x;
            const Rgb c = {p[0], p[1], p[2]};
            const auto found = std::find(palette.begin(), palette.end(), c);
            // '?' marks a colour that is neither in the palette nor black, so a wrong colour shows
            // up in the row string.
            row += found == palette.end() ? (c == Rgb{} ? '.' : '?')
                                          : static_cast<char>('0' + (found - palette.begin()));
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BitmapReader, FollowsRleEscapes)
{
    // Colour 0 is not black, so that skipped pixels cannot pass for index 0.
    const std::vector<Rgb> palette = {{9, 9, 9}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    struct Case {
        const char* name;
        const char* form;
        int width, height;
        std::vector<std::uint8_t> data;
        std::vector<std::string> expected;
    };
    // Encoded pairs are a count and then an index, drawn from the bottom row up. Here 2,1 paints
    // two pixels of index 1 on the bottom row. The delta moves to x 3 of the middle row, where 1,2
    // paints one pixel of index 2. End of line goes to the start of the top row, and the absolute
    // run writes 1,2,3 there.
    const Case cases[] = {
        {"rle8-delta-eol-absolute-eob",
         "rle8",
         4,
         3,
         {2, 1,              // run of 1
          0, 2, 1, 1,        // delta: one right, one up
          1, 2,              // run of 2
          0, 0,              // end of line
          0, 3, 1, 2, 3, 0,  // absolute, padded to an even length
          0, 1,              // end of bitmap
          4, 3},             // after the end: ignored
         {"123.", "...2", "11.."}},
        {"rle8-run-past-row-end-and-delta-past-top",
         "rle8",
         3,
         2,
         {5, 1, 0, 2, 0, 5, 1, 2},
         {"...", "111"}},
        {"rle4-alternating-run-padded-absolute-no-eob",
         "rle4",
         5,
         2,
         {0, 5, 0x31, 0x23, 0x10, 0,  // five indices in three bytes, padded
          0, 0, 3, 0x12},             // data ends: the rest stays black
         {"121..", "31231"}},
    };
    // In the second case, the run of five is cut at the row's three pixels, and the delta goes
    // above the top row, so the last run draws nothing. In the third case, 4-bit indices unpack
    // high nibble first: 0x31 0x23 0x10 gives 3,1,2,3,1, and a run of 3 with 0x12 alternates
    // 1,2,1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbPicture picture =
            decode(bitmapWithData(form(c.form), c.width, c.height, palette, c.data));
        EXPECT_EQ(indexRows(picture, palette), c.expected);
    }
}

// The picture that rows show, red first.
RgbPicture pictureOf(const PixelRows& rows)
{
    // Copying stride bytes takes three per pixel. Bgr rows get their first and third bytes swapped
    // so that they compare with a red-first picture.
    RgbPicture picture(rows.width, rows.height);
    for (int y = 0; y < rows.height; ++y) {
        const std::uint8_t* from = rows.rows[static_cast<std::size_t>(y)];
        std::copy(from, from + picture.stride(), picture.row(y));
        if (rows.order == ChannelOrder::Bgr) {
            for (int x = 0; x < rows.width; ++x)
                std::swap(picture.row(y)[3 * x], picture.row(y)[3 * x + 2]);
        }
    }
    return picture;
}

TEST(BitmapReader, ShortFileKeepsTheWholePixelsItHoldsAndTheRestIsGrey)
{
    struct Case {
        const char* form;
        std::size_t pixelBytes;  // kept after the colour table
        int wholeRows;
        int pixelsOfNextRow;
    };
    // At 24 bits a row is 16 bytes, so 16+7 keeps one row and two pixels, and the seventh byte is
    // only part of a third pixel. At 4 bits a row is 4 bytes, and one more byte holds two indices.
    // 48 bytes hold all three rows.
    const Case cases[] = {
        {"24", 16 + 7, 1, 2},            // a pixel's first byte alone is no pixel
        {"pal4-top-down", 4 + 1, 1, 2},  // two indices in the last byte
        {"pal8-used-count", 0, 0, 0},
        {"24", 3 * 16, 3, 0},  // whole: no warning
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form + std::string(" ") + std::to_string(c.pixelBytes));
        const BitmapForm& f = form(c.form);
        RgbPicture expected = sample(f);
        std::vector<std::uint8_t> bytes = encodeBitmap(expected, f);
        bytes.resize(test::get32(bytes, kPixelOffset) + c.pixelBytes);
        // stored counts rows in file order. In a bottom-up form the first stored row is the
        // picture's last, so y maps it back before the part that is not kept is set to grey 128.
        for (int stored = 0; stored < expected.height; ++stored) {
            const int y = f.topDown ? stored : expected.height - 1 - stored;
            const int kept = stored < c.wholeRows    ? expected.width
                             : stored == c.wholeRows ? c.pixelsOfNextRow
                                                     : 0;
            std::fill(expected.row(y) + 3 * kept, expected.row(y) + expected.stride(), 128);
        }
        const bool whole = c.wholeRows == expected.height;
        std::string warning;
        EXPECT_EQ(readBitmap(bytes.data(), bytes.size(), kMemoryBudget, &warning).pixels,
                  expected.pixels);
        EXPECT_EQ(warning, whole ? "" : text::kBitmapCutShort);
        warning.clear();
        RgbPicture storage;
        const PixelRows rows =
            readBitmapRows(bytes.data(), bytes.size(), storage, kMemoryBudget, &warning);
        EXPECT_EQ(pictureOf(rows).pixels, expected.pixels);
        EXPECT_EQ(warning, whole ? "" : text::kBitmapCutShort);
    }
}

TEST(BitmapReader, HonoursThePixelOffsetOnlyWhenItPointsPastTheTableIntoTheFile)
{
    const BitmapForm& f = form("pal8-used-count");
    const RgbPicture expected = sample(f);
    const std::vector<std::uint8_t> plain = encodeBitmap(expected, f);
    const std::uint32_t tableEnd = test::get32(plain, kPixelOffset);

    std::vector<std::uint8_t> gap = plain;
    gap.insert(gap.begin() + tableEnd, 6, 0xEE);
    set32(gap, kPixelOffset, tableEnd + 6);
    EXPECT_EQ(decode(gap).pixels, expected.pixels);

    const std::uint32_t pastTheEnd = static_cast<std::uint32_t>(plain.size());
    // An offset of zero, one inside the colour table, or one at the file's end is not followed.
    // The pixels are read from just after the table and come out unchanged.
    for (const std::uint32_t offset : {0u, tableEnd - 4, pastTheEnd}) {
        SCOPED_TRACE(offset);
        std::vector<std::uint8_t> bytes = plain;
        set32(bytes, kPixelOffset, offset);
        EXPECT_EQ(decode(bytes).pixels, expected.pixels);
    }
}

TEST(BitmapReader, RefusesBadFilesWithTheirTextsBeforeAllocating)
{
    const std::vector<std::uint8_t> rgb = encodeBitmap(sample(form("24")), form("24"));
    const std::vector<std::uint8_t> pal8 =
        encodeBitmap(sample(form("pal8-used-count")), form("pal8-used-count"));
    const std::vector<std::uint8_t> pal4 =
        encodeBitmap(sample(form("pal4-full-table")), form("pal4-full-table"));
    const std::vector<std::uint8_t> masks565 =
        encodeBitmap(sample(form("16-bitfields-565")), form("16-bitfields-565"));
    const BitmapForm os2_555{"os2v2-555", 64, 16, 0, {0x7C00, 0x03E0, 0x001F}, false};
    const std::vector<std::uint8_t> os2 = encodeBitmap(sample(os2_555), os2_555);

    auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    auto with16 = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint16_t v) {
        set16(bytes, at, v);
        return bytes;
    };
    auto with32 = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t v) {
        set32(bytes, at, v);
        return bytes;
    };
    auto sized = [&](std::uint32_t width, std::uint32_t height) {
        return with32(with32(rgb, kWidth, width), kHeight, height);
    };

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    // Files that end inside a header, the masks or the colour table, or whose header size or
    // used-colour count reaches past the end, give the read error. A bad signature, a plane count,
    // depth, compression or size the reader rejects, or a picture over the limit gives not-valid.
    // RLE data too short for the declared size gives too-short.
    const Case cases[] = {
        {"shorter-than-file-header", cut(rgb, 13), text::kStreamRead},
        {"file-header-only", cut(rgb, 14), text::kStreamRead},
        {"info-header-cut", cut(rgb, 30), text::kStreamRead},
        {"header-size-past-end", with32(rgb, kHeaderSize, 0x7FFFFFFF), text::kStreamRead},
        {"masks-cut", cut(masks565, 54 + 6), text::kStreamRead},
        {"colour-table-cut", cut(pal8, 54 + 10), text::kStreamRead},
        {"used-colours-past-end", with32(pal8, kUsedColours, 0xFFFFFFFF), text::kStreamRead},
        {"no-bm", with16(rgb, 0, 0x5858), text::kBitmapNotValid},
        {"jpeg-data", test::encodeTestJpeg(sample(form("24"))), text::kBitmapNotValid},
        {"planes-2", with16(rgb, kPlanes, 2), text::kBitmapNotValid},
        {"2-bit", with16(pal4, kBitCount, 2), text::kBitmapNotValid},
        {"jpeg-compression", with32(rgb, kCompression, 4), text::kBitmapNotValid},
        {"png-compression", with32(rgb, kCompression, 5), text::kBitmapNotValid},
        {"rle8-on-4-bits", with32(pal4, kCompression, 1), text::kBitmapNotValid},
        {"bitfields-on-24-bits", with32(rgb, kCompression, 3), text::kBitmapNotValid},
        {"os2v2-huffman", with32(os2, kCompression, 3), text::kBitmapNotValid},
        {"header-size-16", with32(rgb, kHeaderSize, 16), text::kBitmapNotValid},
        {"width-0", sized(0, 3), text::kBitmapNotValid},
        {"height-0", sized(5, 0), text::kBitmapNotValid},
        {"height-int-min", sized(5, 0x80000000), text::kBitmapNotValid},
        {"width-65501", sized(65501, 1), text::kBitmapNotValid},
        {"top-down-65501", sized(1, static_cast<std::uint32_t>(-65501)), text::kBitmapNotValid},
        {"65500-squared", sized(65500, 65500), text::kBitmapNotValid},
        // End-of-bitmap alone: 802 MB and 9 s of work from 1,080 bytes, before they were refused.
        {"rle8-eob-declaring-16384-squared", test::endOfBitmapOnly(8), text::kBitmapTooShort},
        {"rle4-eob-declaring-65500x4098", test::endOfBitmapOnly(4), text::kBitmapTooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = "no error";
        const test::LargestAllocation largest;
        try {
            readBitmap(c.bytes.data(), c.bytes.size());
        } catch (const ConversionError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.text);
        // Keeping the largest allocation under 4096 bytes shows that each file is refused before
        // any buffer sized for its declared picture is made.
        EXPECT_LT(largest.bytes(), 4096u);
    }
}

TEST(BitmapReader, LimitsThePictureTo2To28Pixels)
{
    std::vector<std::uint8_t> bytes = encodeBitmap(sample(form("24")), form("24"));
    set32(bytes, kWidth, 65500);
    set32(bytes, kHeight, 4098);  // 268,419,000 pixels: a short file of a big picture
    // BitmapFile accepts the size even though the file holds few of these pixels, because
    // 268,419,000 is under 2^28, which is 268,435,456.
    const BitmapSize size = BitmapFile(bytes.data(), bytes.size()).size();
    EXPECT_EQ(size.width, 65500);
    EXPECT_EQ(size.height, 4098);
    set32(bytes, kHeight, 4099);  // 268,484,500
    EXPECT_THROW(BitmapFile(bytes.data(), bytes.size()), ConversionError);
}

TEST(BitmapReader, RowsMissingFromAShortFileTakeNoMemory)
{
    // A few hundred bytes declaring 16384 x 16384: 768 MiB of picture, none of it in the file.
    std::vector<std::uint8_t> claiming =
        encodeBitmap(sample(form("pal8-used-count")), form("pal8-used-count"));
    set32(claiming, kWidth, 16384);
    set32(claiming, kHeight, 16384);
    RgbPicture storage;
    std::string warning;
    const test::LargestAllocation largest;
    // Only the rows the file holds are decoded into storage, and each missing row points at one
    // shared grey row. This keeps storage under 1 MiB and equal to BitmapFile's storageBytes.
    const PixelRows rows =
        readBitmapRows(claiming.data(), claiming.size(), storage, kMemoryBudget, &warning);
    EXPECT_LT(largest.bytes(), std::size_t{1} << 20);
    EXPECT_EQ(warning, text::kBitmapCutShort);
    EXPECT_EQ(BitmapFile(claiming.data(), claiming.size()).storageBytes(), storage.pixels.size());
    ASSERT_EQ(rows.height, 16384);
    // Bottom-up: the file holds the bottom rows. One grey row stands for every missing one.
    EXPECT_EQ(rows.rows[0], rows.rows[1]);
    EXPECT_EQ(rows.rows.front()[0], 128);
}

TEST(BitmapReader, APictureToDecodeCountsAgainstTheMemoryBudget)
{
    // An RLE file of a few bytes declaring 2048 x 2048: 12 MiB of picture to decode into.
    std::vector<std::uint8_t> claiming =
        bitmapWithData(form("rle8"), 2048, 2048, {Rgb{1, 2, 3}}, {0, 1});
    // 8 MiB is less than the 12 MiB that a 2048-square RGB picture needs, so the read fails with
    // the budget text before allocating it.
    const std::size_t budget = 8 << 20;
    RgbPicture storage;
    {
        const test::LargestAllocation largest;
        try {
            readBitmapRows(claiming.data(), claiming.size(), storage, budget);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), memoryBudgetText(budget));
        }
        EXPECT_LT(largest.bytes(), std::size_t{1} << 20);
    }
    // Stored 24-bit rows are used where they lie: only the file itself takes memory.
    const std::vector<std::uint8_t> whole = encodeBitmap(knownColours(64, 64, 8), form("24"));
    // A budget as large as the file is enough because 24-bit rows are not copied: storage stays
    // empty and storageBytes is zero.
    const PixelRows rows = readBitmapRows(whole.data(), whole.size(), storage, whole.size());
    EXPECT_EQ(rows.height, 64);
    EXPECT_TRUE(storage.empty());
    EXPECT_EQ(BitmapFile(whole.data(), whole.size()).storageBytes(), 0u);
}

}  // namespace
}  // namespace druvenke
