// A HEIF's colour profile box as writers leave it.
#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

// heif-convert decodes such a file too: the box says nothing, so the photo is untagged.
TEST(HeifProfile, AnEmptyProfileBoxConvertsAsIfItHadNoneAndSaysSo)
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
