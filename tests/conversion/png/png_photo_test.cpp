// PNG photos: palettes and grey against their JPEG twins, and chunks declaring gigabytes.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spng.h>

#include "conversion/messages/error_texts.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/format_checks.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_grid_fixture.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::Bytes;

TEST(PngPhoto, PaletteAndGreyPngsComeOutAsTheirTwins)
{
    const RgbPicture quadrants = test::quadrantPicture(800, 600);
    test::PngOptions palette;
    palette.palette = true;
    EXPECT_LT(test::quadrantError(
                  test::convertPhoto("q.png", test::encodeTestPng(quadrants, palette)).canvas),
              3);

    RgbPicture grey = test::photoLikePicture(800, 600);
    for (std::size_t i = 0; i < grey.pixels.size(); i += 3)
        grey.pixels[i] = grey.pixels[i + 2] = grey.pixels[i + 1];
    test::PngOptions greyPng;
    greyPng.grey = true;
    EXPECT_LT(
        test::meanDifference(test::convertPhoto("g.png", test::encodeTestPng(grey, greyPng)).canvas,
                             test::jpegTwin(grey)),
        1.5);
}

// libspng allocates a chunk's declared length before reading it: a few bytes must not make it
// take gigabytes, and the photo fails with what is wrong rather than a later, vaguer error.
TEST(PngPhoto, APngChunkDeclaringGigabytesIsRefusedUnread)
{
    Bytes png = test::encodeTestPng(RgbPicture(16, 16, 200));
    const std::size_t afterIhdr = 8 + 25;
    Bytes exif = {0, 0, 0, 0, 'e', 'X', 'I', 'f', 'M', 'M', 0, 42};
    test::setBig32(exif, 0, 0x7FFFFFF0);
    png.insert(png.begin() + afterIhdr, exif.begin(), exif.end());

    EXPECT_EQ(test::conversionErrorOf("a.png", png),
              formatErrorText("PNG", spng_strerror(SPNG_ECHUNK_LIMITS)));
}

}  // namespace
}  // namespace druvenke
