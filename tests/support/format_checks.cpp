#include "tests/support/format_checks.h"

#include <gtest/gtest.h>

#include "tests/support/colour_profiles.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke::test {

void expectEachOrientationUpright(
    const std::string& name,
    const std::function<std::vector<std::uint8_t>(const RgbPicture& stored, int orientation)>&
        encode)
{
    const RgbPicture upright = quadrantPicture(300, 200);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const RgbPicture result =
            convertPhoto(name, encode(storedFor(upright, orientation), orientation)).canvas;
        EXPECT_EQ(result.width, 640);
        EXPECT_EQ(result.height, 427);
        EXPECT_LE(quadrantError(result), 3);
    }
}

RgbPicture displayP3Reference(const RgbPicture& picture)
{
    PngOptions p3;
    p3.iccProfile = displayP3Profile();
    return convertPhoto("a.png", encodeTestPng(picture, p3)).canvas;
}

}  // namespace druvenke::test
