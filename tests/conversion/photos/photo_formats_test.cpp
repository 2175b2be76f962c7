// Every format a library reads, through the same conversion as a run's and the same rules:
// against their JPEG twins (the same picture, fitted, upright and in sRGB), transparency on
// white, declared sizes checked before decoding, damaged files named by their format.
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
#include "tests/support/format_checks.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_grid_fixture.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::Bytes;

// Builds a row-major mask of width × height bytes with alpha 0 in the columns x < width / 2 and
// 255 elsewhere. For example, width 800 clears columns 0 to 399 on every row.
std::vector<std::uint8_t> alphaLeftHalfClear(int width, int height)
{
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha.push_back(x < width / 2 ? 0 : 255);
    return alpha;
}

// One format's encoder together with how closely its conversion must match that of a plain PNG of
// the same picture.
struct Case {
    const char* what;
    const char* name;
    std::function<Bytes(const RgbPicture&)> encode;
    // When set, the comparison uses the maximum per-channel difference (at most 1), and tolerance
    // is ignored.
    int lossless;      // 1: the same pixels as a plain PNG's, to rounding
    double tolerance;  // else: the mean difference from them
};

// Each lambda encodes the given picture in its format with the stated options, so one picture can
// run through every format.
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

// The reference here is a plain PNG, not the JPEG twin, so for each format only that format's own
// loss is measured.
TEST(PhotoFormats, EachComesOutAsItsJpegTwinDoes)
{
    // Reduced by 2 before the stretch: the averaging is at work.
    const RgbPicture picture = test::photoLikePicture(1300, 900);
    // PNG is lossless, so this conversion shows what the conversion alone does to the picture.
    const test::ConvertedPhoto png = test::convertPhoto("a.png", test::encodeTestPng(picture));
    const RgbPicture twin = test::jpegTwin(picture);
    // Sizes are asserted first, because a pixel comparison of canvases with different sizes would
    // mean nothing.
    ASSERT_EQ(png.canvas.width, twin.width);
    ASSERT_EQ(png.canvas.height, twin.height);
    // libjpeg averages as it decodes at 1/2 too; only the JPEG's own loss differs.
    EXPECT_LT(test::meanDifference(png.canvas, twin), 2);
    for (const Case& c : everyFormat()) {
        SCOPED_TRACE(c.what);
        const test::ConvertedPhoto out = test::convertPhoto(c.name, c.encode(picture));
        ASSERT_EQ(out.canvas.width, twin.width);
        ASSERT_EQ(out.canvas.height, twin.height);
        // Lossless formats must match the PNG to within 1 on every channel, and lossy ones only on
        // average, within their tolerance.
        if (c.lossless)
            EXPECT_LE(test::maxDifference(out.canvas, png.canvas), 1);
        else
            EXPECT_LT(test::meanDifference(out.canvas, png.canvas), c.tolerance);
        // A well-formed file must convert without a single warning.
        EXPECT_TRUE(out.warnings.empty());
    }
}

TEST(PhotoFormats, EveryWayOfSayingATurnTurnsThePhotoUprightOnce)
{
    // Four coloured quarters let quadrantError tell whether the result stands upright.
    const RgbPicture upright = test::quadrantPicture(600, 900);
    for (const int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        // storedFor gives the pixels as a file with this orientation holds them, so only a single,
        // correct undoing of the turn brings back the upright picture.
        const RgbPicture stored = test::storedFor(upright, orientation);
        test::PngOptions png;
        png.orientation = orientation;
        test::WebpOptions webp;
        webp.orientation = orientation;
        test::HeifOptions heif;
        // HEIF carries its turn in its own rotation setting, here given by the same orientation
        // number.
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
        // Each file, whether it carries its turn in one place or in two, must be turned exactly
        // once.
        for (const auto& [name, bytes] : photos) {
            SCOPED_TRACE(name);
            const RgbPicture result = test::convertPhoto(name, bytes).canvas;
            // The upright 600 × 900 fits to 320 × 480 with its 2:3 shape kept. Orientation 3
            // (180°) leaves the size unchanged, so for it only the quadrant check can catch a
            // missed turn.
            EXPECT_EQ(result.width, 320);
            EXPECT_EQ(result.height, 480);
            EXPECT_LT(test::quadrantError(result), 12);
        }
    }
}

TEST(PhotoFormats, EmbeddedProfilesAndNclxColoursAreConvertedToSrgb)
{
    const RgbPicture picture = test::photoLikePicture(900, 600);
    const RgbPicture twin = test::jpegTwin(picture);
    // The same profile bytes go into each format, so every container's way of embedding a profile
    // is exercised.
    const Bytes p3 = test::displayP3Profile();
    // The pixels are re-expressed in P3, so only a conversion back to sRGB brings them close to
    // the twin.
    const RgbPicture inP3 = test::inProfile(picture, p3);
    test::PngOptions png;
    png.iccProfile = p3;
    // This is copied from png so that it keeps the profile and changes only the depth.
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
    ASSERT_GT(
        test::meanDifference(test::convertPhoto("u.png", test::encodeTestPng(inP3)).canvas, twin),
        5);
    // Each result must land within 5 of the sRGB twin, against more than 5 for the unconverted PNG
    // above.
    for (const auto& [name, bytes] : photos) {
        SCOPED_TRACE(name);
        const test::ConvertedPhoto out = test::convertPhoto(name, bytes);
        // HEVC's own loss comes on top.
        EXPECT_LT(test::meanDifference(out.canvas, twin), 5);
        // A conversion of colours must not raise warnings.
        EXPECT_TRUE(out.warnings.empty());
    }
}

TEST(PhotoFormats, TransparencyIsCompositedOntoWhite)
{
    const RgbPicture picture = test::quadrantPicture(800, 600);
    const std::vector<std::uint8_t> alpha = alphaLeftHalfClear(800, 600);
    test::PngOptions png;
    png.alpha = alpha;
    // This copies png to keep the same alpha, so transparency is tested in palette form as well.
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
        const RgbPicture result = test::convertPhoto(name, bytes).canvas;
        // Both rows lie in the clear half, above and below the middle.
        for (const int y : {120, 360}) {
            const std::uint8_t* clear = test::pixelAt(result, 160, y);
            // Every channel near 255 means that the clear pixels were laid on white, not on black
            // or on the picture's own colours.
            EXPECT_GE(std::min({clear[0], clear[1], clear[2]}), 250);
        }
        // The opaque half keeps its colours.
        const std::uint8_t* opaque = test::pixelAt(result, 480, 120);
        // The opaque half must keep the colour of the quadrant it sits in, within 8.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(opaque[c], test::kQuadrantColours[1][c], 8);
    }
}

// A chunk's CRC, for a PNG header patched by hand.
void setPngCrc(Bytes& png, std::size_t chunkStart, std::size_t dataLength)
{
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, and the CRC covers
    // the type and data. For IHDR at 8 with 13 data bytes, the CRC runs over bytes 12 to 28 and is
    // written at 29 to 32.
    const uLong crc = crc32(0, png.data() + chunkStart + 4, static_cast<uInt>(dataLength + 4));
    // The CRC is written big-endian: i = 0 takes bits 24 to 31.
    for (int i = 0; i < 4; ++i)
        png[chunkStart + 8 + dataLength + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

TEST(PhotoFormats, AFewBytesDeclaringAHugePictureAreRefusedBeforeDecoding)
{
    const RgbPicture tiny(16, 16, 200);
    Bytes png = test::encodeTestPng(tiny);
    // IHDR's data starts at 16 (an 8-byte signature, then length and type), with the width at 16
    // and the height at 20, both big-endian.
    test::setBig32(png, 16, 60000);  // IHDR's width and height
    test::setBig32(png, 20, 60000);
    // With the CRC recomputed the header stays consistent, so only the declared size is at stake.
    setPngCrc(png, 8, 13);
    Bytes webp = test::encodeTestWebp(tiny, [] {
        test::WebpOptions o;
        o.lossless = true;
        return o;
    }());
    // VP8L's 14-bit sides less one, after its signature byte.
    const std::uint32_t sides = 16382u | 16382u << 14;
    // The 28 bits are written little-endian from byte 21. Bytes 0 to 2 take eight bits each, and
    // byte 3 keeps its top four bits, which belong to other header fields, taking only the low
    // four bits of sides.
    for (int i = 0; i < 4; ++i)
        webp[21 + i] = static_cast<std::uint8_t>((webp[21 + i] & (i == 3 ? 0xF0 : 0x00)) |
                                                 (sides >> (8 * i) & (i == 3 ? 0x0F : 0xFF)));
    Bytes heic = test::encodeTestHeif(RgbPicture(64, 64, 200));
    // "ispe" is searched for without the string literal's terminating NUL, hence the - 1.
    const auto ispe =
        std::search(heic.begin(), heic.end(), std::begin("ispe"), std::end("ispe") - 1);
    ASSERT_NE(ispe, heic.end());
    // After the 4-byte type come 4 bytes of version and flags, then the width and the height as
    // big-endian 32-bit values.
    const std::size_t at = static_cast<std::size_t>(ispe - heic.begin()) + 8;
    test::setBig32(heic, at, 30000);
    test::setBig32(heic, at + 4, 30000);

    // Each format's refusal names that format inside the same too-short text.
    EXPECT_EQ(test::conversionErrorOf("a.png", png), dataTooShortText("PNG"));
    EXPECT_EQ(test::conversionErrorOf("a.webp", webp), dataTooShortText("WebP"));
    EXPECT_EQ(test::conversionErrorOf("a.heic", heic), dataTooShortText("HEIF"));
}

TEST(PhotoFormats, DamagedFilesConvertInPartOrFailWithTheirFormatsText)
{
    const RgbPicture picture = test::photoLikePicture(800, 600);
    Bytes png = test::encodeTestPng(picture);
    // Halving the file cuts it off mid-image, so the lower rows cannot be decoded.
    png.resize(png.size() / 2);
    const test::ConvertedPhoto cutPng = test::convertPhoto("cut.png", png);
    ASSERT_EQ(cutPng.warnings.size(), 1u);
    // rfind with position 0 returns 0 only if the warning starts with the prefix, so this is a
    // starts-with check.
    EXPECT_EQ(cutPng.warnings[0].rfind("PNG data damaged: ", 0), 0u) << cutPng.warnings[0];
    // The top half is the photo's, the rest mid-grey.
    EXPECT_NEAR(test::pixelAt(cutPng.canvas, 320, 420)[0], 128, 2);

    Bytes webp = test::encodeTestWebp(picture);
    webp.resize(webp.size() / 2);
    const test::ConvertedPhoto cutWebp = test::convertPhoto("cut.webp", webp);
    ASSERT_EQ(cutWebp.warnings.size(), 1u);
    EXPECT_EQ(cutWebp.warnings[0].rfind("WebP data damaged: ", 0), 0u) << cutWebp.warnings[0];

    // 300 'x' bytes match no format's signature, so the error must come from the format the name
    // gives. Both .heic and .avif report as HEIF.
    const Bytes garbage(300, 'x');
    const std::pair<const char*, std::string> named[] = {
        {"x.heic", "HEIF"}, {"x.avif", "HEIF"}, {"x.png", "PNG"}, {"x.webp", "WebP"}};
    for (const auto& [name, format] : named) {
        SCOPED_TRACE(name);
        const std::string error = test::conversionErrorOf(name, garbage);
        EXPECT_EQ(error.rfind(format + " error: ", 0), 0u) << error;
    }
    // Unlike the cut PNG and WebP above, a cut HEIF yields no partial canvas but an error.
    Bytes heic = test::encodeTestHeif(picture);
    heic.resize(heic.size() / 2);
    EXPECT_EQ(test::conversionErrorOf("cut.heic", heic).rfind("HEIF error: ", 0), 0u);
}

TEST(PhotoFormats, AnEmptyFileFailsInTheFitAsForAnyFormat)
{
    // The text is the same for every extension, not a text naming that format.
    for (const char* name : {"e.heic", "e.png", "e.webp"})
        EXPECT_EQ(test::conversionErrorOf(name, {}), text::kInvalidFloatOperation) << name;
}

// A photo's file is told by its bytes as the photo's bytes are, also where its signature
// reaches far into it: a HEIF whose list of brands names its own only past the first 64 KB.
TEST(PhotoFormats, AFileIsToldByItsBytesAsItsBytesAre)
{
    // An ftyp box: a size still to be filled in, "ftyp", a major brand, a 4-byte minor version of
    // zero, then the list of brands.
    Bytes ftyp = {0, 0, 0, 0, 'f', 't', 'y', 'p', 'z', 'z', 'z', 'z', 0, 0, 0, 0};
    // Padding to past 70 KB (71680 bytes) puts the last brand beyond the first 64 KB (65536
    // bytes).
    while (ftyp.size() < (70 << 10))
        ftyp.insert(ftyp.end(), {'z', 'z', 'z', 'z'});
    // "mif1" is the only brand that marks the file as HEIF, and it comes last.
    ftyp.insert(ftyp.end(), {'m', 'i', 'f', '1'});
    const auto size = static_cast<std::uint32_t>(ftyp.size());
    // The box size is written big-endian over the first four bytes, so the box spans the whole
    // file.
    for (int i = 0; i < 4; ++i)
        ftyp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    // Despite the .jpg name, the bytes must select HEIF's format object, compared by address.
    const PhotoFormat& told = photoFormatOf("a.jpg", ftyp.data(), ftyp.size());
    ASSERT_EQ(&told, &photoFormatFor("a.heic"));
    const test::TempFolder folder;
    test::writeFileBytes(folder.file("a.jpg"), ftyp);
    const SourceFile file(folder.file("a.jpg"));
    ByteBuffer start;
    // Read from a file, the same bytes must reach the same entry, so whatever formatOfFile gathers
    // into start has to take in the brand past 70 KB.
    EXPECT_EQ(&formatOfFile("a.jpg", file, start), &told);
}

}  // namespace
}  // namespace druvenke
