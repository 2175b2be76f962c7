// Photos that carry an ICC profile, through the whole resize.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/resize_to_box.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::JpegOptions;
using test::ProfileBytes;

// The photo, at the box's size so that its pixels are copied one for one.
const RgbPicture& photo()
{
    static const RgbPicture picture = test::photoLikePicture(640, 480, 7);
    return picture;
}

// 1200 flat patches of colours from all over sRGB, each of whole JPEG blocks, so that
// compression changes them least and a colour error stands out.
const RgbPicture& patches()
{
    static const RgbPicture picture = [] {
        RgbPicture p(640, 480);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int i = (y / 16) * 40 + x / 16;
                std::uint8_t* px = p.row(y) + 3 * x;
                px[0] = static_cast<std::uint8_t>(i * 37 % 256);
                px[1] = static_cast<std::uint8_t>(i * 91 % 256);
                px[2] = static_cast<std::uint8_t>(i * 53 % 256);
            }
        return p;
    }();
    return picture;
}

std::vector<std::uint8_t> jpegOf(const RgbPicture& picture, ProfileBytes profile = {},
                                 JpegOptions options = {})
{
    options.quality = 98;
    options.fullChroma = true;
    options.iccProfile = std::move(profile);
    return test::encodeTestJpeg(picture, options);
}

struct Resized {
    RgbPicture canvas;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> warnings;
};

Resized resize(const std::vector<std::uint8_t>& jpeg)
{
    Resized r;
    EncodedJpeg encoded;
    resizeJpegToJpeg(jpeg.data(), jpeg.size(), 640, 480, r.canvas, encoded, &r.warnings);
    r.bytes.assign(encoded.bytes.get(), encoded.bytes.get() + encoded.size);
    return r;
}

TEST(EmbeddedProfile, PhotosComeOutInTheColoursTheirProfileDescribes)
{
    struct Case {
        const char* name;
        ProfileBytes profile;
    };
    const Case cases[] = {
        {"Display P3", test::displayP3Profile()},
        {"Adobe RGB", test::adobeRgbProfile()},
        {"gamma 1.8", test::gamma18Profile()},
        {"red and green swapped", test::swappedRedGreenProfile()},
    };
    const Resized expected = resize(jpegOf(patches()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbPicture numbers = test::inProfile(patches(), c.profile);
        // Read as sRGB, the numbers would look clearly wrong.
        ASSERT_GT(test::meanDifference(resize(jpegOf(numbers)).canvas, expected.canvas), 3.0);

        const Resized tagged = resize(jpegOf(numbers, c.profile));
        EXPECT_LT(test::meanDifference(tagged.canvas, expected.canvas), 1.0);
        // Where a saturated colour has a channel near black, one step of a wider gamut's
        // numbers (JPEG rounds them) is several of sRGB's.
        EXPECT_LE(test::maxDifference(tagged.canvas, expected.canvas), 24);
        EXPECT_TRUE(tagged.warnings.empty());
        // Untagged sRGB with the writer's own markers: no APP2.
        EXPECT_EQ(test::markerSequence(tagged.bytes), test::markerSequence(expected.bytes));
    }
}

TEST(EmbeddedProfile, UntaggedAndSrgbTaggedPhotosGiveTheSameBytes)
{
    const Resized untagged = resize(jpegOf(photo()));
    for (const ProfileBytes& srgb : {test::srgbProfile(), test::srgbLookalikeProfile()}) {
        const Resized tagged = resize(jpegOf(photo(), srgb));
        EXPECT_EQ(tagged.bytes, untagged.bytes);
        EXPECT_TRUE(tagged.warnings.empty());
    }
}

// The first ICC piece's sequence number, which says which of the pieces it is.
void renumberFirstPiece(std::vector<std::uint8_t>& jpeg, std::uint8_t number)
{
    const char signature[] = "ICC_PROFILE";
    const auto at = std::search(jpeg.begin(), jpeg.end(), signature, signature + sizeof signature);
    ASSERT_NE(at, jpeg.end());
    *(at + sizeof signature) = number;
}

TEST(EmbeddedProfile, ProfilesThatCannotBeUsedAreIgnoredWithAWarning)
{
    std::vector<std::uint8_t> damagedPieces = jpegOf(photo(), test::displayP3Profile());
    renumberFirstPiece(damagedPieces, 2);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> jpeg;
        const char* warning;
    };
    const Case cases[] = {
        {"not a profile", jpegOf(photo(), ProfileBytes(2000, 'x')),
         "colour profile ignored: not a valid ICC profile"},
        {"a CMYK profile", jpegOf(photo(), test::swappedInksCmykProfile()),
         "colour profile ignored: a CMYK profile in an RGB photo"},
        {"pieces misnumbered", damagedPieces,
         "colour profile ignored: its pieces in the file do not fit together"},
        {"over the limit", jpegOf(photo(), ProfileBytes(kColourProfileLimit + 1, 'x')),
         "colour profile ignored: larger than 4 MiB"},
    };
    const Resized untagged = resize(jpegOf(photo()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Resized ignored = resize(c.jpeg);
        EXPECT_EQ(ignored.bytes, untagged.bytes);
        EXPECT_EQ(ignored.warnings, std::vector<std::string>{c.warning});
    }
}

TEST(EmbeddedProfile, GreyPhotoConvertsItsGreyLevels)
{
    JpegOptions grey;
    grey.grayscale = true;
    const ProfileBytes profile = test::greyGamma18Profile();
    const RgbPicture levels = test::greyInProfile(photo(), profile);
    const Resized expected = resize(jpegOf(photo(), {}, grey));
    ASSERT_GT(test::meanDifference(resize(jpegOf(levels, {}, grey)).canvas, expected.canvas), 5.0);

    const Resized tagged = resize(jpegOf(levels, profile, grey));
    // Both went through the 236-level grey palette with its dithering.
    EXPECT_LT(test::meanDifference(tagged.canvas, expected.canvas), 1.5);
    for (std::size_t i = 0; i < tagged.canvas.pixels.size(); i += 3)
        ASSERT_LE(std::abs(tagged.canvas.pixels[i] - tagged.canvas.pixels[i + 1]), 1);
}

TEST(EmbeddedProfile, CmykAndYcckPhotosUseTheirProfileInsteadOfThePlainInversion)
{
    for (const bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        JpegOptions inks;
        inks.cmyk = true;
        inks.ycck = ycck;
        const Resized plain = resize(jpegOf(photo(), {}, inks));
        const Resized tagged = resize(jpegOf(photo(), test::swappedInksCmykProfile(), inks));
        // The profile makes red light from magenta, where the inversion takes cyan.
        EXPECT_LT(test::meanDifference(tagged.canvas, test::swappedRedGreen(plain.canvas)), 1.5);
        EXPECT_TRUE(tagged.warnings.empty());
    }
}

}  // namespace
}  // namespace druvenke
