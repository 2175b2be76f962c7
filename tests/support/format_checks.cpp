/*
 * Shared expectations for the format readers' tests, built from the PNG, JPEG and colour-profile
 * fixtures and convertPhoto.
 */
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
    // The 300 x 200 picture comes out 640 wide, so its height is 200 x 640 / 300 = 426.67,
    // expected as 427.
    const RgbPicture upright = quadrantPicture(300, 200);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // Puts the orientation into any failure's message.
        SCOPED_TRACE(orientation);
        const RgbPicture result =
            convertPhoto(name, encode(storedFor(upright, orientation), orientation)).canvas;
        EXPECT_EQ(result.width, 640);
        EXPECT_EQ(result.height, 427);
        EXPECT_LE(quadrantError(result), 3);
    }
}

RgbPicture jpegTwin(const RgbPicture& picture)
{
    JpegOptions options;
    options.fullChroma = true;
    const std::vector<std::uint8_t> jpeg = encodeTestJpeg(picture, options);
    return resizeJpegInMemory(jpeg.data(), jpeg.size(), 640, 480);
}

void setBig32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    // Shifts by 24, 16, 8, then 0 bits, so 0x12345678 is written as 12 34 56 78. bytes must hold
    // four bytes from at.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

RgbPicture displayP3Reference(const RgbPicture& picture)
{
    PngOptions p3;
    p3.iccProfile = displayP3Profile();
    return convertPhoto("a.png", encodeTestPng(picture, p3)).canvas;
}

}  // namespace druvenke::test
