/*
 * Tests the bitmap pre-conversion step through test::preConvertBitmapFile, which turns a bitmap
 * file into a JPEG at a given quality. It covers the palette, quality, empty-file and error cases.
 * It also checks, byte for byte, that every bitmap form and a truncated 24-bit file give the same
 * JPEG as writing the decoded picture directly with the test JPEG writer. Decoded pixels are
 * compared with the palette colours only away from the quarter seams.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/bmp/bitmap_reader.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/messages/error_texts.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::Rgb;

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Four 16 x 16 quarters, each one colour of an 8-bit palette. With 4:2:0 each quarter's
// colour blocks are flat, so only the two pixels either side of a seam, where upsampling
// blends the quarters, may stray from the palette colours.
const Rgb kQuarters[4] = {{200, 30, 40}, {20, 180, 60}, {40, 60, 220}, {250, 240, 10}};

// The quarters meet between 15 and 16 on each axis, so these are the rows or columns on either
// side of a seam.
bool nearSeam(int v)
{
    return v == 15 || v == 16;
}

RgbPicture quarters()
{
    RgbPicture picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Picks the quarter from the row and column halves: x = 3, y = 20 gives index 2, the
            // blue quarter.
            const Rgb& c = kQuarters[(y / 16) * 2 + x / 16];
            std::copy(c.begin(), c.end(), picture.row(y) + 3 * x);
        }
    return picture;
}

class BitmapPreConversion : public ::testing::Test {
protected:
    // The quarters as an 8-bit palette bitmap, bottom-up.
    std::string paletteBitmap()
    {
        const std::string path = folder.file("quarters.bmp");
        const test::BitmapForm form{"pal8", 40, 8, 0, {}, false};
        test::writeFileBytes(path, test::encodeBitmap(quarters(), form));
        return path;
    }

    // Returns the message text so that EXPECT_EQ shows which error came, or "no error" if the
    // conversion succeeded.
    std::string errorOf(const std::string& source, const std::string& destination)
    {
        try {
            test::preConvertBitmapFile(source, destination, quality);
        } catch (const ConversionError& e) {
            return e.what();
        }
        return "no error";
    }

    test::TempFolder folder;
    int quality = 100;
};

TEST_F(BitmapPreConversion, PaletteBitmapGivesAColourJpegOfThePaletteColours)
{
    const std::string out = folder.file("1_cnv.JPG");
    test::preConvertBitmapFile(paletteBitmap(), out, quality);
    const std::vector<std::uint8_t> bytes = test::readFileBytes(out);
    const test::JpegFacts facts = test::jpegFacts(bytes);
    EXPECT_EQ(facts.width, 32);
    EXPECT_EQ(facts.height, 32);
    EXPECT_EQ(facts.components, 3);
    const RgbPicture picture = test::decodeTestJpeg(bytes);
    // 32 x 32 pixels of 3 bytes each come to 3072 bytes.
    ASSERT_EQ(picture.pixels.size(), 32u * 32 * 3);
    const RgbPicture expected = quarters();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            for (int c = 0; c < 3 && !nearSeam(x) && !nearSeam(y); ++c)
                ASSERT_NEAR(picture.row(y)[3 * x + c], expected.row(y)[3 * x + c], 3)
                    << x << "," << y;
}

// Whichever way the file stores the picture (24-bit rows go to the encoder as they lie in
// the file, every other form through a decoded copy), the written JPEG is the same.
TEST_F(BitmapPreConversion, EveryFormWritesTheSameFileAsItsPicture)
{
    for (const test::BitmapForm& form : test::everyBitmapForm()) {
        SCOPED_TRACE(std::string(form.name) + (form.topDown ? " top-down" : " bottom-up"));
        // The picture is 21 x 13, odd in both directions. Its 24-bit rows of 63 bytes are padded
        // to 64 in a bitmap, and the JPEG's last blocks are partial.
        const RgbPicture picture = test::knownColours(21, 13, test::coloursOf(form));
        const std::string source = folder.file("photo.bmp");
        test::writeFileBytes(source, test::encodeBitmap(picture, form));
        test::preConvertBitmapFile(source, folder.file("1_cnv.JPG"), quality);
        // Quality 100 here matches the fixture's default quality, which the conversion above used.
        test::writeJpegFile(folder.file("expected.jpg"), picture, 100);
        ASSERT_EQ(test::readFileBytes(folder.file("1_cnv.JPG")),
                  test::readFileBytes(folder.file("expected.jpg")));
    }
}

TEST_F(BitmapPreConversion, ShortTwentyFourBitFileWritesWhatTheReaderReads)
{
    const test::BitmapForm form{"24", 40, 24, 0, {}, false};
    std::vector<std::uint8_t> bytes = test::encodeBitmap(test::knownColours(21, 13, 8), form);
    // Cuts 100 bytes off the end, so the file is short of the pixel data its header promises.
    bytes.resize(bytes.size() - 100);
    const std::string source = folder.file("short.bmp");
    test::writeFileBytes(source, bytes);
    test::preConvertBitmapFile(source, folder.file("1_cnv.JPG"), quality);
    // The expected JPEG is built from what readBitmap makes of the same short bytes. The
    // conversion must therefore handle the missing bytes the same way the reader does.
    test::writeJpegFile(folder.file("expected.jpg"), readBitmap(bytes.data(), bytes.size()), 100);
    EXPECT_EQ(test::readFileBytes(folder.file("1_cnv.JPG")),
              test::readFileBytes(folder.file("expected.jpg")));
}

TEST_F(BitmapPreConversion, WritesAtTheIntermediateQuality)
{
    // libjpeg's luminance table starts at 16, scaled by 5000 / q below 50, 200 - 2q above.
    struct Case {
        int quality;
        int firstLuminance;
    };
    // Worked through that rule: quality 100 scales by 0%, raised to 1; quality 75 gives 16 x 50% =
    // 8; quality 50 keeps 16; quality 1 gives 16 x 5000% = 800, held at 255.
    const Case cases[] = {{100, 1}, {75, 8}, {50, 16}, {1, 255}};
    const std::string source = paletteBitmap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        quality = c.quality;
        const std::string out = folder.file("q" + std::to_string(c.quality) + ".jpg");
        test::preConvertBitmapFile(source, out, quality);
        const test::JpegFacts facts = test::jpegFacts(test::readFileBytes(out));
        // Guards the index [0] below.
        ASSERT_FALSE(facts.quantTable0.empty());
        EXPECT_EQ(facts.quantTable0[0], c.firstLuminance);
    }
}

TEST_F(BitmapPreConversion, Quality100MakesEveryQuantiserOne)
{
    const std::string out = folder.file("1_cnv.JPG");
    test::preConvertBitmapFile(paletteBitmap(), out, quality);
    const test::JpegFacts facts = test::jpegFacts(test::readFileBytes(out));
    // All 64 entries of both tables must be 1.
    EXPECT_EQ(facts.quantTable0, std::vector<int>(64, 1));
    EXPECT_EQ(facts.quantTable1, std::vector<int>(64, 1));
}

TEST_F(BitmapPreConversion, EmptySourceGivesAnEmptyDestination)
{
    const std::string source = folder.file("empty.bmp");
    test::writeFileBytes(source, {});
    const std::string out = folder.file("1_cnv.JPG");
    // Filled beforehand so that an empty result shows the file was rewritten, not left alone.
    test::writeFileBytes(out, {1, 2, 3});  // replaced
    test::preConvertBitmapFile(source, out, quality);
    EXPECT_TRUE(exists(out));
    EXPECT_TRUE(test::readFileBytes(out).empty());
}

TEST_F(BitmapPreConversion, QualityOutside1To100IsARangeCheckErrorAfterTheBitmapIsRead)
{
    const std::string source = paletteBitmap();
    const std::string out = folder.file("1_cnv.JPG");
    // The loop leaves quality at -1. The non-bitmap file below is therefore read with a bad
    // quality, and must still be reported as not a bitmap, because the bitmap is checked first.
    for (const int outside : {0, 101, -1}) {
        SCOPED_TRACE(outside);
        quality = outside;
        EXPECT_EQ(errorOf(source, out), text::kRangeCheck);
        // A quality error must also leave no destination file behind.
        EXPECT_FALSE(exists(out));
    }
    const std::string jpegNamedBmp = folder.file("photo.bmp");
    test::writeFileBytes(jpegNamedBmp, {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                                        0,    1,    1,    0,    0, 1,  0,   1,   0,   0});
    EXPECT_EQ(errorOf(jpegNamedBmp, out), text::kBitmapNotValid);
}

TEST_F(BitmapPreConversion, ReportsFilesItCannotOpenOrCreate)
{
    const std::string source = paletteBitmap();
    const std::string missing = folder.file("missing.bmp");
    EXPECT_EQ(errorOf(missing, folder.file("1_cnv.JPG")),
              "Cannot open file \"" + missing + "\". No such file or directory");
    EXPECT_FALSE(exists(folder.file("1_cnv.JPG")));

    // Paths no one can create, not even root.
    const std::string noFolder = folder.file("no-folder/1_cnv.JPG");
    EXPECT_EQ(errorOf(source, noFolder),
              "Cannot create file \"" + noFolder + "\". No such file or directory");
    const std::string underFile = source + "/1_cnv.JPG";
    // This path's parent is the bitmap, a regular file, so creating the destination fails with
    // "Not a directory" rather than "No such file".
    EXPECT_EQ(errorOf(source, underFile),
              "Cannot create file \"" + underFile + "\". Not a directory");
}

TEST_F(BitmapPreConversion, BitmapErrorsLeaveNoDestination)
{
    const std::string source = folder.file("photo.bmp");
    // A file that ends after four bytes fails while it is being read, not as an invalid bitmap.
    test::writeFileBytes(source, {'B', 'M', 0, 0});
    const std::string out = folder.file("1_cnv.JPG");
    EXPECT_EQ(errorOf(source, out), text::kStreamRead);
    EXPECT_FALSE(exists(out));
}

}  // namespace
}  // namespace druvenke
