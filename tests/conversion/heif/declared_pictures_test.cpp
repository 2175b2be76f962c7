#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/heif/declared_pictures.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_grid_fixture.h"

namespace druvenke {
namespace {

using test::Bytes;

// Files the encoders write, read as libheif will: the parsing of boxes, items, parameter sets
// and sequence headers must find exactly the sizes the encoders coded (sides a multiple of 16,
// which HEVC codes without padding).
TEST(DeclaredPictures, AreTheSizesTheEncodersCoded)
{
    const RgbPicture picture(96, 64, 90);
    test::HeifOptions tenBits;
    tenBits.bitDepth = 10;
    test::HeifOptions avif;
    avif.avif = true;
    test::HeifOptions withThumbnail;
    withThumbnail.thumbnailSize = 80;
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t pixels;
    };
    const Case cases[] = {
        {"HEIC", test::encodeTestHeif(picture), 96 * 64},
        {"10-bit HEIC", test::encodeTestHeif(picture, tenBits), 96 * 64},
        {"AVIF", test::encodeTestHeif(picture, avif), 96 * 64},
        {"HEIC and thumbnail", test::encodeTestHeif(RgbPicture(160, 128, 90), withThumbnail), 160 * 128},
        // The grid's canvas, larger than any of its 128 x 128 tiles.
        {"grid", test::encodeTestHeifGrid(RgbPicture(300, 200, 90), 128, 128), 300 * 200},
        {"not HEIF", Bytes(300, 'x'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(largestDeclaredPicture(c.bytes.data(), c.bytes.size()), c.pixels);
    }
}

}  // namespace
}  // namespace druvenke
