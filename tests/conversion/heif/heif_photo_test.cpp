// HEIC, HEIF and AVIF photos: grids as phones write them, PQ pictures, what libheif allocates
// beyond the stated size, its warnings, and colour boxes as writers leave them.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/format_checks.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_grid_fixture.h"
#include "tests/support/hostile_heif.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::Bytes;

TEST(HeifPhoto, AGridHeicIsItsTilesRowByRowCroppedToItsSize)
{
    // Tiles out of place or the crop taken from the wrong side move some pixels far from
    // where the picture has them.
    struct Layout {
        int width, height, tileWidth, tileHeight;
    };
    const Layout layouts[] = {
        {600, 400, 256, 256},  // 3 x 2, both cropped
        {700, 300, 512, 64},   // 2 x 5, wide tiles
        {640, 480, 320, 240},  // 2 x 2, an exact fit
        {300, 200, 512, 512},  // a single tile, cropped
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::to_string(l.width) + " x " + std::to_string(l.height) + " in " +
                     std::to_string(l.tileWidth) + " x " + std::to_string(l.tileHeight));
        RgbPicture picture = test::positionPicture(l.width, l.height);
        // Without the blue checks, which HEVC's halved chroma resolution blurs away.
        for (std::size_t i = 2; i < picture.pixels.size(); i += 3)
            picture.pixels[i] = 128;
        const RgbPicture png = test::convertPhoto("a.png", test::encodeTestPng(picture)).canvas;
        const test::ConvertedPhoto grid = test::convertPhoto(
            "a.heic", test::encodeTestHeifGrid(picture, l.tileWidth, l.tileHeight));
        ASSERT_EQ(grid.canvas.width, png.width);
        ASSERT_EQ(grid.canvas.height, png.height);
        EXPECT_LE(test::maxDifference(grid.canvas, png), 8);
        EXPECT_TRUE(grid.warnings.empty());
    }
}

TEST(HeifPhoto, APqPictureIsToneMappedNotClipped)
{
    // A 10-bit BT.2020 PQ picture: grey at reference white (203 cd/m^2, a PQ signal of 0.58,
    // 148 of 255) and at 100 cd/m^2 (0.508, 130). Read as sRGB they would stay 148 and 130.
    RgbPicture picture(640, 480);
    for (int y = 0; y < 480; ++y)
        std::fill_n(picture.row(y), picture.stride(), y < 240 ? 148 : 130);
    test::HeifOptions pq;
    pq.bitDepth = 10;
    pq.nclxPrimaries = 9;
    pq.nclxTransfer = 16;
    const RgbPicture result =
        test::convertPhoto("hdr.heic", test::encodeTestHeif(picture, pq)).canvas;
    // Reference white keeps 0.926 of sRGB white's light (the roll-off above 0.8), 247; 100
    // cd/m^2 is 0.49 of it, linear below the knee, 186 in sRGB.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(test::pixelAt(result, 320, 100)[c], 247, 4);
        EXPECT_NEAR(test::pixelAt(result, 320, 380)[c], 186, 4);
    }
}

// libheif checks only the size the container states; what it allocates comes from elsewhere:
// a grid's canvas from the grid's own record, a frame from the stream's parameter sets. The
// helper's memory follows the stated size, so the canvas fails there, and a frame that fits
// is refused for its size.
TEST(HeifPhoto, AHeifWhosePicturesOutgrowItsStatedSizeFailsWithinTheHelpersLimits)
{
    Bytes grid = test::encodeTestHeifGrid(test::quadrantPicture(150, 100), 64, 64);
    const auto idat =
        std::search(grid.begin(), grid.end(), std::begin("idat"), std::end("idat") - 1);
    ASSERT_NE(idat, grid.end());
    const std::size_t sizes = static_cast<std::size_t>(idat - grid.begin()) + 4 + 4;
    for (const std::size_t at : {sizes, sizes + 2}) {
        grid[at] = 30000 >> 8;
        grid[at + 1] = 30000 & 0xFF;
    }
    EXPECT_EQ(test::conversionErrorOf("grid.heic", grid)
                  .rfind(formatErrorText("HEIF", "the photo needs more than "), 0),
              0u);

    // A flat picture codes to a few kilobytes however large; the container then says 64 x 64.
    Bytes flat = test::encodeTestHeif(RgbPicture(4096, 2176, 128));
    const auto ispe =
        std::search(flat.begin(), flat.end(), std::begin("ispe"), std::end("ispe") - 1);
    ASSERT_NE(ispe, flat.end());
    const std::size_t at = static_cast<std::size_t>(ispe - flat.begin()) + 8;
    test::setBig32(flat, at, 64);
    test::setBig32(flat, at + 4, 64);
    ASSERT_LT(flat.size(), std::size_t{8} << 10);
    EXPECT_EQ(test::conversionErrorOf("flat.heic", flat),
              formatErrorText("HEIF", text::kOtherSizeThanDeclared));
}

// A grid decodes each of its cells, so one 237 KB tile shown by the 256 cells of a 16 x 16
// grid is decoded 256 times, seconds of work that the file's size never shows. What libheif
// gives its decoder counts, every cell's data: the photo fails as a bomb does. A tile shown
// by a few cells is decoded a few times, and converts.
TEST(HeifPhoto, CellsThatRepeatATileCountForWhatIsDecoded)
{
    const Bytes repeated = test::heifGridRepeatingOneTile(512, 16, 16);
    ASSERT_LT(repeated.size(), std::size_t{256} << 10);
    EXPECT_EQ(test::conversionErrorOf("grid.heic", repeated), dataTooShortText("HEIF"));

    const test::ConvertedPhoto few =
        test::convertPhoto("few.heic", test::heifGridRepeatingOneTile(512, 2, 2));
    EXPECT_EQ(few.canvas.width, 480);
    EXPECT_TRUE(few.warnings.empty());
}

// Colour codes an AV1 stream does not define: the decoder warns of each and decodes on.
// libheif hands out its warnings carelessly; reading them must stay within what it gives.
TEST(HeifPhoto, AHeifWithSeveralDecoderWarningsConvertsWithOne)
{
    std::ifstream file(DRUVENKE_TEST_DATA "/avif-two-colour-code-warnings.avif", std::ios::binary);
    const Bytes avif{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(avif.empty());
    const test::ConvertedPhoto converted = test::convertPhoto("w.avif", avif);
    ASSERT_EQ(converted.warnings.size(), 1u);
    EXPECT_EQ(converted.warnings[0].rfind("HEIF data damaged: ", 0), 0u) << converted.warnings[0];
}

// heif-convert decodes such a file too: the box says nothing, so the photo is untagged.
TEST(HeifPhoto, AnEmptyProfileBoxConvertsAsIfItHadNoneAndSaysSo)
{
    test::HeifOptions options;
    options.emptyProfile = true;
    const test::ConvertedPhoto out = test::convertPhoto(
        "a.heic", test::encodeTestHeif(test::quadrantPicture(320, 240), options));
    EXPECT_LT(test::quadrantError(out.canvas), 8);
    EXPECT_EQ(out.warnings,
              std::vector<std::string>{colourProfileIgnoredText(text::kProfileUnreadable)});
}

}  // namespace
}  // namespace druvenke
