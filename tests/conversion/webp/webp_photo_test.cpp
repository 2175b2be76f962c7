// WebP animations: the first frame, and the canvas where it does not reach.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/format_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

// The lossless first frame is the quadrant picture and the later frame a plain 30. A quadrant
// error under 3 on the converted canvas ties the result to the first frame, not to the last frame
// or to a blend.
TEST(WebpPhoto, AnAnimatedWebpGivesItsFirstFrame)
{
    const RgbPicture first = test::quadrantPicture(640, 480);
    test::WebpOptions animation;
    animation.lossless = true;
    animation.laterFrames = {RgbPicture(640, 480, 30)};
    EXPECT_LT(test::quadrantError(
                  test::convertPhoto("a.webp", test::encodeTestWebp(first, animation)).canvas),
              3);
}

// A 200x150 frame at (200,160) covers x 200–399 and y 160–309 of the 640x480 canvas. The points
// (20,20), (620,460) and (100,240) lie outside it and must be near white, while (300,235) lies
// inside and keeps the frame's value 40.
TEST(WebpPhoto, TheCanvasAroundASingleSmallFrameIsWhite)
{
    test::WebpOptions options;
    options.lossless = true;
    options.canvasWidth = 640;
    options.canvasHeight = 480;
    options.frameX = 200;
    options.frameY = 160;
    const RgbPicture frame(200, 150, 40);
    const RgbPicture result =
        test::convertPhoto("a.webp", test::encodeTestWebp(frame, options)).canvas;
    ASSERT_EQ(result.width, 640);
    for (const auto& [x, y] : {std::pair{20, 20}, {620, 460}, {100, 240}}) {
        const std::uint8_t* bare = result.row(y) + 3 * x;
        EXPECT_GE(std::min({bare[0], bare[1], bare[2]}), 250) << x << "," << y;
    }
    const std::uint8_t* inside = result.row(235) + 3 * 300;
    EXPECT_NEAR(inside[0], 40, 3);
}

}  // namespace
}  // namespace druvenke
