// JPEG XL photos as newer phones and editors write them, through the same conversion as a
// run's: fitted, upright, in sRGB, transparency on white, an animation's first frame.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/format_checks.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/jxl_fixture.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::Bytes;
using test::JxlOptions;

test::ConvertedPhoto convertJxl(const RgbPicture& picture, const JxlOptions& options)
{
    return test::convertPhoto("a.jxl", test::encodeTestJxl(picture, options));
}

TEST(JxlPhoto, LossyLosslessAnimatedAndTransparentPhotosComeOutAsTheirColours)
{
    const RgbPicture picture = test::quadrantPicture(320, 240);
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            alpha.push_back(x < 160 ? 0 : 255);
    JxlOptions lossless;
    lossless.lossless = true;
    JxlOptions animated = lossless;
    animated.laterFrames = {RgbPicture(320, 240, 30)};
    const struct {
        const char* what;
        JxlOptions options;
        int tolerance;
    } cases[] = {{"lossy", {}, 6}, {"lossless", lossless, 2}, {"animated", animated, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ConvertedPhoto out = convertJxl(picture, c.options);
        EXPECT_EQ(out.canvas.width, 640);
        EXPECT_LE(test::quadrantError(out.canvas), c.tolerance);
        EXPECT_EQ(out.warnings, std::vector<std::string>{});
    }
    for (const bool lossy : {false, true}) {
        SCOPED_TRACE(lossy);
        JxlOptions transparent;
        transparent.lossless = !lossy;
        transparent.alpha = alpha;
        const RgbPicture result = convertJxl(picture, transparent).canvas;
        const std::uint8_t* clear = result.row(120) + 3 * 100;
        EXPECT_GE(std::min({clear[0], clear[1], clear[2]}), 248);
        const std::uint8_t* opaque = result.row(120) + 3 * 480;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(opaque[c], test::kQuadrantColours[1][c], 6);
    }
}

TEST(JxlPhoto, GreyComesOutGrey)
{
    RgbPicture halves(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            std::fill_n(halves.row(y) + 3 * x, 3, x < 32 ? 40 : 200);
    JxlOptions grey;
    grey.grey = true;
    grey.lossless = true;
    const RgbPicture result = convertJxl(halves, grey).canvas;
    for (const auto& [x, level] : {std::pair{100, 40}, {540, 200}}) {
        const std::uint8_t* p = result.row(160) + 3 * x;
        EXPECT_NEAR(p[0], level, 2);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
}

TEST(JxlPhoto, EachOrientationIsTurnedUpright)
{
    test::expectEachOrientationUpright("a.jxl", [](const RgbPicture& stored, int orientation) {
        JxlOptions options;
        options.lossless = true;
        options.orientation = orientation;
        return test::encodeTestJxl(stored, options);
    });
}

TEST(JxlPhoto, ADisplayP3PhotoIsConvertedToSrgb)
{
    const RgbPicture picture = test::photoLikePicture(320, 240);
    const RgbPicture byPng = test::displayP3Reference(picture);
    JxlOptions p3;
    p3.lossless = true;
    p3.iccProfile = test::displayP3Profile();
    const RgbPicture result = convertJxl(picture, p3).canvas;
    EXPECT_LT(test::meanDifference(result, byPng), 1.0);
    EXPECT_GT(test::meanDifference(
                  result, test::convertPhoto("a.png", test::encodeTestPng(picture)).canvas),
              2.0);
}

// libjxl merges the frames of an animation that have no time of their own into its first
// picture, and every layer of a still one; they count as pixels of the photo. Twelve
// megapixels of flat frames in about a kilobyte are refused before any is decoded; the same
// frames each shown for a while convert as the first, and a picture made of a few layers
// converts as they make it.
TEST(JxlPhoto, FramesMergedIntoTheFirstPictureCountAsItsPixels)
{
    // Frames of 1024 x 1024, each coded at 1/8 of it.
    JxlOptions merged;
    merged.upsampling = 8;
    for (int f = 1; f < 12; ++f)
        merged.laterFrames.push_back(RgbPicture(128, 128, static_cast<std::uint8_t>(20 * f)));
    merged.durations.assign(12, 0);
    const Bytes bomb = test::encodeTestJxl(RgbPicture(128, 128, 10), merged);
    ASSERT_LT(bomb.size(), std::size_t{8} << 10);
    EXPECT_EQ(test::conversionErrorOf("merged.jxl", bomb), dataTooShortText("JPEG XL"));

    JxlOptions shown = merged;
    shown.durations.clear();
    const RgbPicture first = convertJxl(RgbPicture(128, 128, 10), shown).canvas;
    EXPECT_EQ(first.width, 480);
    EXPECT_NEAR(first.row(240)[3 * 240], 10, 4);

    // Each layer replaces the one before it: the first picture is the third.
    const RgbPicture quadrants = test::quadrantPicture(320, 240);
    JxlOptions layered;
    layered.lossless = true;
    layered.laterFrames = {test::photoLikePicture(320, 240), quadrants, RgbPicture(320, 240, 30)};
    layered.durations = {0, 0, 1, 1};
    const test::ConvertedPhoto out = convertJxl(RgbPicture(320, 240, 200), layered);
    EXPECT_LE(test::quadrantError(out.canvas), 2);
    EXPECT_EQ(out.warnings, std::vector<std::string>{});
}

TEST(JxlPhoto, DamagedAndHostileFilesFailNamed)
{
    Bytes cut = test::encodeTestJxl(test::photoLikePicture(320, 240));
    cut.resize(cut.size() / 2);
    // A bare codestream's size header declaring 65536 x 65536, and nothing after it.
    const Bytes huge = {0xFF, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x07};
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {{"cut short", cut}, {"a huge canvas", huge}, {"garbage", Bytes(100, 'x')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = test::conversionErrorOf("a.jxl", c.bytes);
        EXPECT_TRUE(error.rfind("JPEG XL error: ", 0) == 0 || error == dataTooShortText("JPEG XL"))
            << error;
    }
}

}  // namespace
}  // namespace druvenke
