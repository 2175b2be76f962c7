/*
 * Tests BitmapToJpeg, which reads a bitmap file and writes a JPEG at the quality that the
 * settings' sKompres returns. Most tests use a four-colour palette bitmap written into a temporary
 * folder as the source. The written file is read back and probed for its size, components,
 * quantisation tables and decoded pixels. The other tests pin down the error texts. They also
 * check that a bad quality is reported only once the bitmap has been read, and that a failed
 * conversion leaves no destination file.
 */
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/bitmap_to_jpeg.h"
#include "conversion/conversion_error.h"
#include "support/bitmap_fixture.h"
#include "support/jpeg_probe.h"
#include "support/temp_folder.h"

namespace druvenke {
namespace {

using test::Rgb;

// Each test sets these values directly; they stay at quality 100 and bit depth 0 unless changed.
struct FixedSettings : PreConversionSettings {
    int quality = 100;
    int bitDepth = 0;
    int sKompres() const override { return quality; }
    int cBit() const override { return bitDepth; }
};

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Four 16 x 16 quarters, each one colour of an 8-bit palette: the JPEG's colour blocks are
// then flat, so every pixel must come back close to its palette colour.
const Rgb kQuarters[4] = {{200, 30, 40}, {20, 180, 60}, {40, 60, 220}, {250, 240, 10}};

RgbPicture quarters()
{
    RgbPicture picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Picks the quarter from the row and column halves: x = 20, y = 5 gives index 1, the
            // green quarter.
            const Rgb& c = kQuarters[(y / 16) * 2 + x / 16];
            std::copy(c.begin(), c.end(), picture.row(y) + 3 * x);
        }
    return picture;
}

class BitmapToJpegTest : public ::testing::Test {
protected:
    // The quarters as an 8-bit palette bitmap, bottom-up.
    std::string paletteBitmap()
    {
        const std::string path = folder.file("quarters.bmp");
        const test::BitmapForm form{"pal8", 40, 8, 0, {}, false};
        test::writeFile(path, test::encodeBitmap(quarters(), form));
        return path;
    }

    // Returns the message text so that EXPECT_EQ shows which error came, or "no error" if the
    // conversion succeeded.
    std::string errorOf(const std::string& source, const std::string& destination)
    {
        try {
            BitmapToJpeg(source, destination, settings);
        } catch (const ConversionError& e) {
            return e.what();
        }
        return "no error";
    }

    test::TempFolder folder;
    FixedSettings settings;
};

TEST_F(BitmapToJpegTest, PaletteBitmapGivesAColourJpegOfThePaletteColours)
{
    const std::string out = folder.file("1_cnv.JPG");
    BitmapToJpeg(paletteBitmap(), out, settings);
    const test::JpegProbe jpeg = test::probeJpeg(readBytes(out));
    ASSERT_EQ(jpeg.width, 32);
    ASSERT_EQ(jpeg.height, 32);
    EXPECT_EQ(jpeg.components, 3);
    const RgbPicture expected = quarters();
    // Every byte, including those at the seams between quarters, must lie within 3 of its palette
    // colour.
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        ASSERT_NEAR(jpeg.picture.pixels[i], expected.pixels[i], 3) << "byte " << i;
}

TEST_F(BitmapToJpegTest, WritesAtTheQualityOfSKompres)
{
    // libjpeg's luminance table starts at 16, scaled by 5000 / q below 50, 200 - 2q above.
    struct Case {
        int quality;
        unsigned firstLuminance;
    };
    // Worked through that rule: quality 100 scales by 0%, raised to 1; quality 75 gives 16 x 50% =
    // 8; quality 50 keeps 16; quality 1 gives 16 x 5000% = 800, held at 255.
    const Case cases[] = {{100, 1}, {75, 8}, {50, 16}, {1, 255}};
    const std::string source = paletteBitmap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        settings.quality = c.quality;
        const std::string out = folder.file("q" + std::to_string(c.quality) + ".jpg");
        BitmapToJpeg(source, out, settings);
        const test::JpegProbe jpeg = test::probeJpeg(readBytes(out));
        ASSERT_EQ(jpeg.quantTables.size(), 2u);
        EXPECT_EQ(jpeg.quantTables[0][0], c.firstLuminance);
    }
}

TEST_F(BitmapToJpegTest, Quality100MakesEveryQuantiserOne)
{
    const std::string out = folder.file("1_cnv.JPG");
    BitmapToJpeg(paletteBitmap(), out, settings);
    const test::JpegProbe jpeg = test::probeJpeg(readBytes(out));
    ASSERT_EQ(jpeg.quantTables.size(), 2u);
    // Every entry of both tables must be 1, not just the first.
    for (const auto& table : jpeg.quantTables)
        for (unsigned q : table)
            EXPECT_EQ(q, 1u);
}

TEST_F(BitmapToJpegTest, BitDepthChoiceLeavesTheFileUnchanged)
{
    const std::string source = paletteBitmap();
    BitmapToJpeg(source, folder.file("24.jpg"), settings);
    settings.bitDepth = 1;
    BitmapToJpeg(source, folder.file("8.jpg"), settings);
    const std::vector<std::uint8_t> first = readBytes(folder.file("24.jpg"));
    // Without this check, two empty outputs would also compare equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(readBytes(folder.file("8.jpg")), first);
}

TEST_F(BitmapToJpegTest, EmptySourceGivesAnEmptyDestination)
{
    const std::string source = folder.file("empty.bmp");
    test::writeFile(source, {});
    const std::string out = folder.file("1_cnv.JPG");
    // Filled beforehand so that an empty result shows the file was rewritten, not left alone.
    test::writeFile(out, {1, 2, 3});  // replaced
    BitmapToJpeg(source, out, settings);
    EXPECT_TRUE(exists(out));
    EXPECT_TRUE(readBytes(out).empty());
}

TEST_F(BitmapToJpegTest, QualityOutside1To100IsARangeCheckErrorAfterTheBitmapIsRead)
{
    const std::string source = paletteBitmap();
    const std::string out = folder.file("1_cnv.JPG");
    // The loop leaves quality at -1. The non-bitmap file below must therefore be reported as not a
    // bitmap even with a bad quality, which shows the bitmap is checked first.
    for (const int quality : {0, 101, -1}) {
        SCOPED_TRACE(quality);
        settings.quality = quality;
        EXPECT_EQ(errorOf(source, out), text::kRangeCheck);
        // A quality error must also leave no destination file behind.
        EXPECT_FALSE(exists(out));
    }
    const std::string jpegNamedBmp = folder.file("photo.bmp");
    test::writeFile(jpegNamedBmp, {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1,
                                   0, 0, 1, 0, 1, 0, 0});
    EXPECT_EQ(errorOf(jpegNamedBmp, out), text::kBitmapNotValid);
}

TEST_F(BitmapToJpegTest, ReportsFilesItCannotOpenOrCreate)
{
    const std::string source = paletteBitmap();
    const std::string missing = folder.file("missing.bmp");
    // The message carries the quoted path followed by the system's error text.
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

TEST_F(BitmapToJpegTest, BitmapErrorsLeaveNoDestination)
{
    const std::string source = folder.file("photo.bmp");
    // A file that ends after four bytes fails while it is being read, not as an invalid bitmap.
    test::writeFile(source, {'B', 'M', 0, 0});
    const std::string out = folder.file("1_cnv.JPG");
    EXPECT_EQ(errorOf(source, out), text::kStreamRead);
    EXPECT_FALSE(exists(out));
}

}  // namespace
}  // namespace druvenke
