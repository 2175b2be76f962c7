// TIFF photos as scanners and photo editors write them, through the same conversion as a
// run's: fitted, upright, in sRGB, transparency on white.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/base/memory_budget.h"
#include "conversion/messages/error_texts.h"
#include "conversion/reading/missing_rows.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/format_checks.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"
#include "tests/support/tiff_fixture.h"

namespace druvenke {
namespace {

using test::Bytes;
using test::TiffOptions;

RgbPicture convertTiff(const RgbPicture& picture, const TiffOptions& options,
                       std::vector<std::string>* warnings = nullptr)
{
    test::ConvertedPhoto out = test::convertPhoto("a.tif", test::encodeTestTiff(picture, options));
    if (warnings != nullptr)
        *warnings = out.warnings;
    return std::move(out.canvas);
}

TiffOptions with(std::function<void(TiffOptions&)> set)
{
    TiffOptions options;
    set(options);
    return options;
}

TEST(TiffPhoto, EveryCompressionAndLayoutOfColourComesOutAsItsColours)
{
    struct Case {
        const char* what;
        TiffOptions options;
        int tolerance;
    } cases[] = {
        {"plain", {}, 3},
        {"LZW", with([](TiffOptions& o) { o.compression = COMPRESSION_LZW; }), 3},
        {"deflate", with([](TiffOptions& o) { o.compression = COMPRESSION_ADOBE_DEFLATE; }), 3},
        {"PackBits", with([](TiffOptions& o) { o.compression = COMPRESSION_PACKBITS; }), 3},
        {"LZMA", with([](TiffOptions& o) { o.compression = COMPRESSION_LZMA; }), 3},
        {"ZSTD", with([](TiffOptions& o) { o.compression = COMPRESSION_ZSTD; }), 3},
        {"WebP", with([](TiffOptions& o) { o.compression = COMPRESSION_WEBP; }), 12},
        {"JPEG YCbCr", with([](TiffOptions& o) {
             o.compression = COMPRESSION_JPEG;
             o.photometric = PHOTOMETRIC_YCBCR;
         }),
         12},
        {"16 bits", with([](TiffOptions& o) { o.bits = 16; }), 3},
        {"tiles", with([](TiffOptions& o) { o.tileSide = 64; }), 3},
        // libtiff decodes a tile whole, the rows below the picture too.
        {"a tile taller than the picture", with([](TiffOptions& o) { o.tileSide = 256; }), 3},
        {"16-bit tiles, deflate", with([](TiffOptions& o) {
             o.bits = 16;
             o.tileSide = 32;
             o.compression = COMPRESSION_ADOBE_DEFLATE;
         }),
         3},
        {"planes apart", with([](TiffOptions& o) { o.separatePlanes = true; }), 3},
        {"palette of 8 bits", with([](TiffOptions& o) { o.photometric = PHOTOMETRIC_PALETTE; }), 3},
        {"palette of 2 bits", with([](TiffOptions& o) {
             o.photometric = PHOTOMETRIC_PALETTE;
             o.bits = 2;
         }),
         3},
        {"CMYK without a profile",
         with([](TiffOptions& o) { o.photometric = PHOTOMETRIC_SEPARATED; }), 3},
        {"BigTIFF", with([](TiffOptions& o) { o.bigTiff = true; }), 3},
        {"three pages", with([](TiffOptions& o) { o.laterPages = 2; }), 3},
    };
    const RgbPicture picture = test::quadrantPicture(320, 240);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> warnings;
        const RgbPicture result = convertTiff(picture, c.options, &warnings);
        EXPECT_EQ(result.width, 640);
        EXPECT_LE(test::quadrantError(result), c.tolerance);
        EXPECT_EQ(warnings, std::vector<std::string>{});
    }
}

// Grey levels from 1 to 16 bits, fax-like scans among them.
TEST(TiffPhoto, GreyOfEveryDepthComesOutAsItsLevels)
{
    RgbPicture halves(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            std::fill_n(halves.row(y) + 3 * x, 3, x < 32 ? 0 : 255);
    struct Case {
        const char* what;
        TiffOptions options;
    } cases[] = {
        {"8 bits", with([](TiffOptions& o) { o.photometric = PHOTOMETRIC_MINISBLACK; })},
        {"16 bits", with([](TiffOptions& o) {
             o.photometric = PHOTOMETRIC_MINISBLACK;
             o.bits = 16;
         })},
        {"4 bits", with([](TiffOptions& o) {
             o.photometric = PHOTOMETRIC_MINISBLACK;
             o.bits = 4;
         })},
        {"2 bits", with([](TiffOptions& o) {
             o.photometric = PHOTOMETRIC_MINISBLACK;
             o.bits = 2;
         })},
        {"white is zero", with([](TiffOptions& o) { o.photometric = PHOTOMETRIC_MINISWHITE; })},
        {"CCITT G3", with([](TiffOptions& o) {
             o.photometric = PHOTOMETRIC_MINISWHITE;
             o.bits = 1;
             o.compression = COMPRESSION_CCITTFAX3;
         })},
        {"CCITT G4", with([](TiffOptions& o) {
             o.photometric = PHOTOMETRIC_MINISWHITE;
             o.bits = 1;
             o.compression = COMPRESSION_CCITTFAX4;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbPicture result = convertTiff(halves, c.options);
        ASSERT_EQ(result.width, 640);
        for (const auto& [x, level] : {std::pair{100, 0}, {540, 255}}) {
            const std::uint8_t* p = result.row(160) + 3 * x;
            EXPECT_NEAR(p[0], level, 2) << x;
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
        }
    }
}

TEST(TiffPhoto, EachOrientationIsTurnedUpright)
{
    test::expectEachOrientationUpright("a.tif", [](const RgbPicture& stored, int orientation) {
        TiffOptions options;
        options.orientation = orientation;
        return test::encodeTestTiff(stored, options);
    });
}

TEST(TiffPhoto, ProfilesConvertToSrgbAndCmykInksGoThroughTheirs)
{
    const RgbPicture picture = test::photoLikePicture(320, 240);
    const RgbPicture byPng = test::displayP3Reference(picture);
    TiffOptions p3;
    p3.iccProfile = test::displayP3Profile();
    EXPECT_LT(test::meanDifference(convertTiff(picture, p3), byPng), 0.5);
    p3.bits = 16;
    EXPECT_LT(test::meanDifference(convertTiff(picture, p3), byPng), 1.0);

    // Inks the plain inverse of the colours, through a profile that swaps cyan and magenta.
    TiffOptions cmyk;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    cmyk.iccProfile = test::swappedInksCmykProfile();
    const RgbPicture swapped = convertTiff(test::quadrantPicture(320, 240), cmyk);
    EXPECT_LE(test::quadrantError(test::swappedRedGreen(swapped)), 4);
}

TEST(TiffPhoto, TransparencyIsCompositedOntoWhite)
{
    const RgbPicture picture = test::quadrantPicture(320, 240);
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            alpha.push_back(x < 160 ? 0 : 255);
    for (const bool associated : {false, true}) {
        for (const bool planesApart : {false, true}) {
            SCOPED_TRACE(testing::Message() << associated << planesApart);
            TiffOptions options;
            options.alpha = alpha;
            options.associatedAlpha = associated;
            options.separatePlanes = planesApart;
            const RgbPicture result = convertTiff(picture, options);
            const std::uint8_t* clear = result.row(120) + 3 * 100;
            EXPECT_GE(std::min({clear[0], clear[1], clear[2]}), 250);
            const std::uint8_t* opaque = result.row(120) + 3 * 480;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(opaque[c], test::kQuadrantColours[1][c], 4);
        }
    }
}

// Strips and tiles are read as the rows are asked for: those above a piece that fails keep
// their colours, the rest come out grey, and the photo is named as damaged.
TEST(TiffPhoto, RowsBelowADamagedPieceAreGreyAndThePhotoNamed)
{
    for (const int tileSide : {0, 16}) {
        SCOPED_TRACE(tileSide);
        TiffOptions options;
        options.compression = COMPRESSION_LZW;
        options.tileSide = tileSide;
        Bytes bytes = test::encodeTestTiff(test::quadrantPicture(320, 240), options);
        // libtiff writes the pieces first, then the directory the header points to: the
        // second half of the pieces' codes garbled.
        const std::size_t directory =
            bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::size_t{bytes[7]} << 24;
        for (std::size_t at = directory / 2; at < directory; ++at)
            bytes[at] = 0xFF;
        const test::ConvertedPhoto out = test::convertPhoto("a.tif", bytes);
        ASSERT_EQ(out.warnings.size(), 1u);
        EXPECT_EQ(out.warnings[0].rfind("TIFF data damaged: ", 0), 0u) << out.warnings[0];
        const RgbPicture& result = out.canvas;
        ASSERT_EQ(result.height, 480);
        const std::uint8_t* top = result.row(40) + 3 * 100;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(top[c], test::kQuadrantColours[0][c], 3) << c;
        const std::uint8_t* bottom = result.row(460) + 3 * 500;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(bottom[c], kMissingGrey) << c;
    }
}

// The file with the first directory's entry for tag set to a LONG value (a little-endian file).
Bytes withTag(Bytes bytes, std::uint16_t tag, std::uint32_t value)
{
    const auto number = [&bytes](std::size_t at, int size) {
        std::uint32_t n = 0;
        for (int i = size - 1; i >= 0; --i)
            n = n << 8 | bytes[at + i];
        return n;
    };
    const std::size_t directory = number(4, 4);
    for (std::uint32_t entry = 0; entry < number(directory, 2); ++entry) {
        const std::size_t at = directory + 2 + 12 * entry;
        if (number(at, 2) != tag)
            continue;
        const std::uint8_t patched[] = {4, 0, 1, 0, 0, 0};  // LONG, one value
        std::copy(std::begin(patched), std::end(patched), bytes.begin() + at + 2);
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

// A JPEG strip holding fewer rows than RowsPerStrip says decodes without error, and libtiff
// leaves the rest of the band unwritten: what they show must not be what the photo converted
// before left in the reused memory.
TEST(TiffPhoto, RowsACodecLeavesUnwrittenShowNoEarlierPhoto)
{
    TiffOptions jpeg;
    jpeg.compression = COMPRESSION_JPEG;
    // 32 rows a strip at this width; the strips then claim 64.
    const Bytes shortStrips =
        withTag(test::encodeTestTiff(RgbPicture(256, 192, 0), jpeg), TIFFTAG_ROWSPERSTRIP, 64);
    // Read in one tile, the earlier photo fills the memory the band is then read into.
    TiffOptions oneTile;
    oneTile.tileSide = 256;
    std::vector<RgbPicture> results;
    for (const std::uint8_t earlier : {0, 255}) {
        test::convertPhoto("a.tif", test::encodeTestTiff(RgbPicture(256, 192, earlier), oneTile));
        results.push_back(test::convertPhoto("a.tif", shortStrips).canvas);
    }
    ASSERT_EQ(results[0].height, results[1].height);
    for (int y = 0; y < results[0].height; ++y)
        ASSERT_TRUE(std::equal(results[0].row(y), results[0].row(y) + 3 * results[0].width,
                               results[1].row(y)))
            << y;
}

// Each fails named, within the budget, never by a crash or gigabytes: what a few bytes from
// outside can declare.
TEST(TiffPhoto, DamagedAndHostileFilesFailNamed)
{
    const Bytes plain = test::encodeTestTiff(test::quadrantPicture(320, 240));
    Bytes cut = plain;
    cut.resize(cut.size() / 3);
    // A header whose first IFD is at offset 8 and points back to itself: an IFD loop.
    Bytes loop = {'I', 'I', 42, 0, 8, 0, 0, 0,  1, 0, 0,
                  1,   4,   0,  1, 0, 0, 0, 16, 0, 0, 0,  // width 16
                  8,   0,   0,  0};                       // next IFD: itself
    // A picture of 60000 x 60000 declared in a few hundred bytes.
    Bytes huge = test::encodeTestTiff(RgbPicture(16, 16, 200));
    for (std::size_t at = 8; at + 12 < huge.size(); ++at) {
        // The width and length entries (tags 256 and 257, type LONG or SHORT).
        if ((huge[at] == 0 && huge[at + 1] == 1) || (huge[at] == 1 && huge[at + 1] == 1)) {
            if (huge[at + 2] == 4 || huge[at + 2] == 3) {
                huge[at + 8] = 0x60;
                huge[at + 9] = 0xEA;
            }
        }
    }
    TiffOptions tiles;
    tiles.tileSide = 16;
    const Bytes tiled = test::encodeTestTiff(RgbPicture(16, 16, 200), tiles);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"not a TIFF", Bytes(200, 'x')},
        {"cut short", cut},
        {"an IFD loop", loop},
        {"a huge declared picture", huge},
        {"tiles of 65536 for 16 pixels",
         withTag(withTag(tiled, TIFFTAG_TILEWIDTH, 65536), TIFFTAG_TILELENGTH, 65536)},
        {"tiles of 2^31",
         withTag(withTag(tiled, TIFFTAG_TILEWIDTH, 1u << 31), TIFFTAG_TILELENGTH, 1u << 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        try {
            const test::ConvertedPhoto out = test::convertPhoto("a.tif", c.bytes);
            ASSERT_FALSE(out.warnings.empty());
            error = out.warnings[0];
            EXPECT_EQ(error.rfind("TIFF data damaged: ", 0), 0u) << error;
        } catch (const ConversionError& failure) {
            error = failure.what();
            EXPECT_TRUE(error.rfind("TIFF error: ", 0) == 0 || error == dataTooShortText("TIFF") ||
                        error == memoryBudgetText(kMemoryBudget))
                << error;
        }
    }
}

}  // namespace
}  // namespace druvenke
