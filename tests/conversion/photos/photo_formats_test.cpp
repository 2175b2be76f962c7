// HEIF, AVIF, PNG and WebP photos through the same conversion as a run's, against their JPEG
// twins: the same picture, fitted, upright and in sRGB.
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_conversion.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/run/run_request.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/error_text.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_grid_fixture.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::Bytes;

struct Converted {
    RgbPicture canvas;
    std::vector<std::string> warnings;
};

// The photo called name, with these bytes, converted as a run converts it (before encoding).
Converted convert(const std::string& name, Bytes bytes)
{
    Converted out;
    ReaderMemory memory;
    convertOnto(*photoFormatFor(name).open(bytes.data(), bytes.size()), 100, kResultBox, out.canvas,
                memory, &out.warnings);
    return out;
}

// The error text converting the photo gives, or "" when it converts.
std::string conversionError(const std::string& name, Bytes bytes)
{
    return test::errorOf([&] { convert(name, std::move(bytes)); });
}

// The same picture as a JPEG, converted.
RgbPicture jpegTwin(const RgbPicture& picture)
{
    test::JpegOptions options;
    options.fullChroma = true;
    const Bytes jpeg = test::encodeTestJpeg(picture, options);
    return test::resizeJpegInMemory(jpeg.data(), jpeg.size(), kResultBox.width, kResultBox.height);
}

std::vector<std::uint8_t> alphaLeftHalfClear(int width, int height)
{
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha.push_back(x < width / 2 ? 0 : 255);
    return alpha;
}

const std::uint8_t* pixel(const RgbPicture& p, int x, int y)
{
    return p.row(y) + 3 * x;
}

struct Case {
    const char* what;
    const char* name;
    std::function<Bytes(const RgbPicture&)> encode;
    int lossless;      // 1: the same pixels as a plain PNG's, to rounding
    double tolerance;  // else: the mean difference from them
};

std::vector<Case> everyFormat()
{
    using namespace test;
    return {
        {"16-bit PNG", "a.png",
         [](const RgbPicture& p) {
             PngOptions o;
             o.bitDepth = 16;
             return encodeTestPng(p, o);
         },
         1, 0},
        {"interlaced PNG", "a.PNG",
         [](const RgbPicture& p) {
             PngOptions o;
             o.interlaced = true;
             return encodeTestPng(p, o);
         },
         1, 0},
        {"lossless WebP", "a.webp",
         [](const RgbPicture& p) {
             WebpOptions o;
             o.lossless = true;
             return encodeTestWebp(p, o);
         },
         1, 0},
        {"lossy WebP", "a.webp", [](const RgbPicture& p) { return encodeTestWebp(p); }, 0, 4},
        {"HEIC", "a.heic", [](const RgbPicture& p) { return encodeTestHeif(p); }, 0, 4.5},
        // As phones write it: 512 x 512 tiles, the last row and column cropped.
        {"grid HEIC", "a.heic", [](const RgbPicture& p) { return encodeTestHeifGrid(p, 512, 512); },
         0, 4.5},
        {"10-bit HEIF", "a.hif",
         [](const RgbPicture& p) {
             HeifOptions o;
             o.bitDepth = 10;
             return encodeTestHeif(p, o);
         },
         0, 4.5},
        {"AVIF", "a.avif",
         [](const RgbPicture& p) {
             HeifOptions o;
             o.avif = true;
             return encodeTestHeif(p, o);
         },
         0, 5},
    };
}

TEST(PhotoFormats, EachComesOutAsItsJpegTwinDoes)
{
    // Reduced by 2 before the stretch: the averaging is at work.
    const RgbPicture picture = test::photoLikePicture(1300, 900);
    const Converted png = convert("a.png", test::encodeTestPng(picture));
    const RgbPicture twin = jpegTwin(picture);
    ASSERT_EQ(png.canvas.width, twin.width);
    ASSERT_EQ(png.canvas.height, twin.height);
    // libjpeg averages as it decodes at 1/2 too; only the JPEG's own loss differs.
    EXPECT_LT(test::meanDifference(png.canvas, twin), 2);
    for (const Case& c : everyFormat()) {
        SCOPED_TRACE(c.what);
        const Converted out = convert(c.name, c.encode(picture));
        ASSERT_EQ(out.canvas.width, twin.width);
        ASSERT_EQ(out.canvas.height, twin.height);
        if (c.lossless)
            EXPECT_LE(test::maxDifference(out.canvas, png.canvas), 1);
        else
            EXPECT_LT(test::meanDifference(out.canvas, png.canvas), c.tolerance);
        EXPECT_TRUE(out.warnings.empty());
    }
}

TEST(PhotoFormats, AGridHeicIsItsTilesRowByRowCroppedToItsSize)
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
        const RgbPicture png = convert("a.png", test::encodeTestPng(picture)).canvas;
        const Converted grid =
            convert("a.heic", test::encodeTestHeifGrid(picture, l.tileWidth, l.tileHeight));
        ASSERT_EQ(grid.canvas.width, png.width);
        ASSERT_EQ(grid.canvas.height, png.height);
        EXPECT_LE(test::maxDifference(grid.canvas, png), 8);
        EXPECT_TRUE(grid.warnings.empty());
    }
}

TEST(PhotoFormats, PaletteAndGreyPngsComeOutAsTheirTwins)
{
    const RgbPicture quadrants = test::quadrantPicture(800, 600);
    test::PngOptions palette;
    palette.palette = true;
    EXPECT_LT(test::quadrantError(convert("q.png", test::encodeTestPng(quadrants, palette)).canvas),
              3);

    RgbPicture grey = test::photoLikePicture(800, 600);
    for (std::size_t i = 0; i < grey.pixels.size(); i += 3)
        grey.pixels[i] = grey.pixels[i + 2] = grey.pixels[i + 1];
    test::PngOptions greyPng;
    greyPng.grey = true;
    EXPECT_LT(test::meanDifference(convert("g.png", test::encodeTestPng(grey, greyPng)).canvas,
                                   jpegTwin(grey)),
              1.5);
}

TEST(PhotoFormats, EveryWayOfSayingATurnTurnsThePhotoUprightOnce)
{
    const RgbPicture upright = test::quadrantPicture(600, 900);
    for (const int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const RgbPicture stored = test::storedFor(upright, orientation);
        test::PngOptions png;
        png.orientation = orientation;
        test::WebpOptions webp;
        webp.orientation = orientation;
        test::HeifOptions heif;
        heif.rotation = orientation;
        test::HeifOptions heifAndExif = heif;  // as phones write it: the same turn twice
        heifAndExif.exifOrientation = orientation;
        const std::pair<const char*, Bytes> photos[] = {
            {"a.png", test::encodeTestPng(stored, png)},
            {"a.webp", test::encodeTestWebp(stored, webp)},
            {"a.heic", test::encodeTestHeif(stored, heif)},
            {"b.heic", test::encodeTestHeif(stored, heifAndExif)},
            {"grid.heic", test::encodeTestHeifGrid(stored, 256, 256, orientation)},
        };
        for (const auto& [name, bytes] : photos) {
            SCOPED_TRACE(name);
            const RgbPicture result = convert(name, bytes).canvas;
            EXPECT_EQ(result.width, 320);
            EXPECT_EQ(result.height, 480);
            EXPECT_LT(test::quadrantError(result), 12);
        }
    }
}

TEST(PhotoFormats, EmbeddedProfilesAndNclxColoursAreConvertedToSrgb)
{
    const RgbPicture picture = test::photoLikePicture(900, 600);
    const RgbPicture twin = jpegTwin(picture);
    const Bytes p3 = test::displayP3Profile();
    const RgbPicture inP3 = test::inProfile(picture, p3);
    test::PngOptions png;
    png.iccProfile = p3;
    test::PngOptions png16 = png;
    png16.bitDepth = 16;
    test::WebpOptions webp;
    webp.lossless = true;
    webp.iccProfile = p3;
    test::HeifOptions heif;
    heif.iccProfile = p3;
    test::HeifOptions nclx;  // Display P3 stated as numbers: P3 primaries, the sRGB curve
    nclx.nclxPrimaries = 12;
    nclx.nclxTransfer = 13;
    const std::pair<const char*, Bytes> photos[] = {
        {"a.png", test::encodeTestPng(inP3, png)},    {"b.png", test::encodeTestPng(inP3, png16)},
        {"a.webp", test::encodeTestWebp(inP3, webp)}, {"a.heic", test::encodeTestHeif(inP3, heif)},
        {"b.heic", test::encodeTestHeif(inP3, nclx)},
    };
    // Unconverted, the P3 pixels would stray this far.
    ASSERT_GT(test::meanDifference(convert("u.png", test::encodeTestPng(inP3)).canvas, twin), 5);
    for (const auto& [name, bytes] : photos) {
        SCOPED_TRACE(name);
        const Converted out = convert(name, bytes);
        // HEVC's own loss comes on top.
        EXPECT_LT(test::meanDifference(out.canvas, twin), 5);
        EXPECT_TRUE(out.warnings.empty());
    }
}

TEST(PhotoFormats, APqPictureIsToneMappedNotClipped)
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
    const RgbPicture result = convert("hdr.heic", test::encodeTestHeif(picture, pq)).canvas;
    // Reference white keeps 0.926 of sRGB white's light (the roll-off above 0.8), 247; 100
    // cd/m^2 is 0.49 of it, linear below the knee, 186 in sRGB.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(pixel(result, 320, 100)[c], 247, 4);
        EXPECT_NEAR(pixel(result, 320, 380)[c], 186, 4);
    }
}

TEST(PhotoFormats, TransparencyIsCompositedOntoWhite)
{
    const RgbPicture picture = test::quadrantPicture(800, 600);
    const std::vector<std::uint8_t> alpha = alphaLeftHalfClear(800, 600);
    test::PngOptions png;
    png.alpha = alpha;
    test::PngOptions palette = png;
    palette.palette = true;
    test::WebpOptions webp;
    webp.alpha = alpha;
    test::HeifOptions avif;
    avif.avif = true;
    avif.alpha = alpha;
    const std::pair<const char*, Bytes> photos[] = {
        {"a.png", test::encodeTestPng(picture, png)},
        {"b.png", test::encodeTestPng(picture, palette)},
        {"a.webp", test::encodeTestWebp(picture, webp)},
        {"a.avif", test::encodeTestHeif(picture, avif)},
    };
    for (const auto& [name, bytes] : photos) {
        SCOPED_TRACE(name);
        const RgbPicture result = convert(name, bytes).canvas;
        for (const int y : {120, 360}) {
            const std::uint8_t* clear = pixel(result, 160, y);
            EXPECT_GE(std::min({clear[0], clear[1], clear[2]}), 250);
        }
        // The opaque half keeps its colours.
        const std::uint8_t* opaque = pixel(result, 480, 120);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(opaque[c], test::kQuadrantColours[1][c], 8);
    }
}

TEST(PhotoFormats, AnAnimatedWebpGivesItsFirstFrame)
{
    const RgbPicture first = test::quadrantPicture(640, 480);
    test::WebpOptions animation;
    animation.lossless = true;
    animation.laterFrames = {RgbPicture(640, 480, 30)};
    EXPECT_LT(test::quadrantError(convert("a.webp", test::encodeTestWebp(first, animation)).canvas),
              3);
}

// A chunk's CRC, for a PNG header patched by hand.
void setPngCrc(Bytes& png, std::size_t chunkStart, std::size_t dataLength)
{
    const uLong crc = crc32(0, png.data() + chunkStart + 4, static_cast<uInt>(dataLength + 4));
    for (int i = 0; i < 4; ++i)
        png[chunkStart + 8 + dataLength + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

void setBig32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

TEST(PhotoFormats, AFewBytesDeclaringAHugePictureAreRefusedBeforeDecoding)
{
    const RgbPicture tiny(16, 16, 200);
    Bytes png = test::encodeTestPng(tiny);
    setBig32(png, 16, 60000);  // IHDR's width and height
    setBig32(png, 20, 60000);
    setPngCrc(png, 8, 13);
    Bytes webp = test::encodeTestWebp(tiny, [] {
        test::WebpOptions o;
        o.lossless = true;
        return o;
    }());
    // VP8L's 14-bit sides less one, after its signature byte.
    const std::uint32_t sides = 16382u | 16382u << 14;
    for (int i = 0; i < 4; ++i)
        webp[21 + i] = static_cast<std::uint8_t>((webp[21 + i] & (i == 3 ? 0xF0 : 0x00)) |
                                                 (sides >> (8 * i) & (i == 3 ? 0x0F : 0xFF)));
    Bytes heic = test::encodeTestHeif(RgbPicture(64, 64, 200));
    const auto ispe =
        std::search(heic.begin(), heic.end(), std::begin("ispe"), std::end("ispe") - 1);
    ASSERT_NE(ispe, heic.end());
    const std::size_t at = static_cast<std::size_t>(ispe - heic.begin()) + 8;
    setBig32(heic, at, 30000);
    setBig32(heic, at + 4, 30000);

    EXPECT_EQ(conversionError("a.png", png), dataTooShortText("PNG"));
    EXPECT_EQ(conversionError("a.webp", webp), dataTooShortText("WebP"));
    EXPECT_EQ(conversionError("a.heic", heic), dataTooShortText("HEIF"));
}

// libheif checks only the size the container states; what it allocates comes from elsewhere:
// a grid's canvas from the grid's own record, a frame from the stream's parameter sets. The
// helper's memory follows the stated size, so the canvas fails there, and a frame that fits
// is refused for its size.
TEST(PhotoFormats, AHeifWhosePicturesOutgrowItsStatedSizeFailsWithinTheHelpersLimits)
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
    EXPECT_EQ(conversionError("grid.heic", grid)
                  .rfind(formatErrorText("HEIF", "the photo needs more than "), 0),
              0u);

    // A flat picture codes to a few kilobytes however large; the container then says 64 x 64.
    Bytes flat = test::encodeTestHeif(RgbPicture(4096, 2176, 128));
    const auto ispe =
        std::search(flat.begin(), flat.end(), std::begin("ispe"), std::end("ispe") - 1);
    ASSERT_NE(ispe, flat.end());
    const std::size_t at = static_cast<std::size_t>(ispe - flat.begin()) + 8;
    setBig32(flat, at, 64);
    setBig32(flat, at + 4, 64);
    ASSERT_LT(flat.size(), std::size_t{8} << 10);
    EXPECT_EQ(conversionError("flat.heic", flat),
              formatErrorText("HEIF", text::kOtherSizeThanDeclared));
}

// libspng allocates a chunk's declared length before reading it: a few bytes must not make it
// take gigabytes, and the photo fails with what is wrong rather than a later, vaguer error.
TEST(PhotoFormats, APngChunkDeclaringGigabytesIsRefusedUnread)
{
    Bytes png = test::encodeTestPng(RgbPicture(16, 16, 200));
    const std::size_t afterIhdr = 8 + 25;
    Bytes exif = {0, 0, 0, 0, 'e', 'X', 'I', 'f', 'M', 'M', 0, 42};
    setBig32(exif, 0, 0x7FFFFFF0);
    png.insert(png.begin() + afterIhdr, exif.begin(), exif.end());

    EXPECT_EQ(conversionError("a.png", png),
              formatErrorText("PNG", spng_strerror(SPNG_ECHUNK_LIMITS)));
}

// Colour codes an AV1 stream does not define: the decoder warns of each and decodes on.
// libheif hands out its warnings carelessly; reading them must stay within what it gives.
TEST(PhotoFormats, AHeifWithSeveralDecoderWarningsConvertsWithOne)
{
    std::ifstream file(DRUVENKE_TEST_DATA "/avif-two-colour-code-warnings.avif", std::ios::binary);
    const Bytes avif{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(avif.empty());
    const Converted converted = convert("w.avif", avif);
    ASSERT_EQ(converted.warnings.size(), 1u);
    EXPECT_EQ(converted.warnings[0].rfind("HEIF data damaged: ", 0), 0u) << converted.warnings[0];
}

TEST(PhotoFormats, DamagedFilesConvertInPartOrFailWithTheirFormatsText)
{
    const RgbPicture picture = test::photoLikePicture(800, 600);
    Bytes png = test::encodeTestPng(picture);
    png.resize(png.size() / 2);
    const Converted cutPng = convert("cut.png", png);
    ASSERT_EQ(cutPng.warnings.size(), 1u);
    EXPECT_EQ(cutPng.warnings[0].rfind("PNG data damaged: ", 0), 0u) << cutPng.warnings[0];
    // The top half is the photo's, the rest mid-grey.
    EXPECT_NEAR(pixel(cutPng.canvas, 320, 420)[0], 128, 2);

    Bytes webp = test::encodeTestWebp(picture);
    webp.resize(webp.size() / 2);
    const Converted cutWebp = convert("cut.webp", webp);
    ASSERT_EQ(cutWebp.warnings.size(), 1u);
    EXPECT_EQ(cutWebp.warnings[0].rfind("WebP data damaged: ", 0), 0u) << cutWebp.warnings[0];

    const Bytes garbage(300, 'x');
    const std::pair<const char*, std::string> named[] = {
        {"x.heic", "HEIF"}, {"x.avif", "HEIF"}, {"x.png", "PNG"}, {"x.webp", "WebP"}};
    for (const auto& [name, format] : named) {
        SCOPED_TRACE(name);
        const std::string error = conversionError(name, garbage);
        EXPECT_EQ(error.rfind(format + " error: ", 0), 0u) << error;
    }
    Bytes heic = test::encodeTestHeif(picture);
    heic.resize(heic.size() / 2);
    EXPECT_EQ(conversionError("cut.heic", heic).rfind("HEIF error: ", 0), 0u);
}

TEST(PhotoFormats, AnEmptyFileFailsInTheFitAsForAnyFormat)
{
    for (const char* name : {"e.heic", "e.png", "e.webp"})
        EXPECT_EQ(conversionError(name, {}), text::kInvalidFloatOperation) << name;
}

}  // namespace
}  // namespace druvenke
