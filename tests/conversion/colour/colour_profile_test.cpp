/*
 * Tests srgbConversionFor, which takes a profile's bytes and the photo's colour kind and returns
 * an SrgbConversion. The conversion is false when the pixels need no change; otherwise it converts
 * a whole picture or runs of inks. Pictures re-expressed in a profile's numbers must come back
 * close to their sRGB original. Profiles that do not suit the photo throw a ConversionError whose
 * text gives the reason.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "conversion/colour/colour_profile.h"
#include "conversion/messages/error_texts.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::ProfileBytes;

SrgbConversion conversionFor(const ProfileBytes& profile, PhotoColours colours)
{
    return srgbConversionFor(profile.data(), profile.size(), colours);
}

TEST(ColourProfile, RgbProfilesConvertToTheColoursTheyDescribe)
{
    struct Case {
        const char* name;
        ProfileBytes profile;
        bool changesPixels;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"lcms2's sRGB", test::srgbProfile(), false},
        {"sRGB by another maker", test::srgbLookalikeProfile(), false},
        {"Display P3", test::displayP3Profile(), true},
        {"Adobe RGB", test::adobeRgbProfile(), true},
        {"gamma 1.8", test::gamma18Profile(), true},
        {"red and green swapped", test::swappedRedGreenProfile(), true},
    };
    const RgbPicture srgb = test::photoLikePicture(96, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SrgbConversion conversion = conversionFor(c.profile, PhotoColours::Rgb);
        // No profile, or either sRGB profile, gives a false conversion, and the caller leaves the
        // pixels as they are. Every other profile must give a true one.
        EXPECT_EQ(static_cast<bool>(conversion), c.changesPixels);
        if (!c.changesPixels)
            continue;
        RgbPicture picture = test::inProfile(srgb, c.profile);
        // The fixture writes the sRGB picture in the profile's numbers. This assertion shows those
        // numbers really differ, so a conversion that did nothing could not pass.
        ASSERT_GT(test::meanDifference(picture, srgb), 1.0) << "the fixture changes nothing";
        conversion.convertPicture(picture);
        // Two roundings to 8 bits, the second in a wider gamut's coarser steps.
        EXPECT_LE(test::maxDifference(picture, srgb), 10);
        EXPECT_LT(test::meanDifference(picture, srgb), 0.5);
    }
}

TEST(ColourProfile, GreyProfileConvertsTheGreyLevels)
{
    const ProfileBytes profile = test::greyGamma18Profile();
    const RgbPicture srgb = test::photoLikePicture(64, 48);
    RgbPicture expected = srgb;
    // Copies green into red and blue, which gives the grey picture that the converted levels
    // should match.
    for (std::size_t i = 0; i < expected.pixels.size(); i += 3)
        expected.pixels[i] = expected.pixels[i + 2] = expected.pixels[i + 1];
    RgbPicture picture = test::greyInProfile(srgb, profile);
    ASSERT_GT(test::meanDifference(picture, expected), 5.0);
    conversionFor(profile, PhotoColours::Grey).convertPicture(picture);
    EXPECT_LE(test::maxDifference(picture, expected), 3);
    // An sRGB curve leaves grey levels as they are.
    EXPECT_FALSE(conversionFor(test::greySrgbCurveProfile(), PhotoColours::Grey));
}

TEST(ColourProfile, CmykProfileConvertsInksStoredEitherWay)
{
    const ProfileBytes profile = test::swappedInksCmykProfile();
    const std::uint8_t inks[][4] = {
        {0, 0, 0, 0},   {255, 0, 0, 0},    {0, 255, 0, 0},     {0, 0, 255, 0},
        {0, 0, 0, 255}, {128, 64, 32, 16}, {200, 30, 90, 100},
    };
    for (const PhotoColours colours : {PhotoColours::Cmyk, PhotoColours::InvertedCmyk}) {
        const bool inverted = colours == PhotoColours::InvertedCmyk;
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        const SrgbConversion conversion = conversionFor(profile, colours);
        ASSERT_TRUE(conversion);
        for (const auto& ink : inks) {
            std::uint8_t stored[4];
            for (int c = 0; c < 4; ++c)
                stored[c] = static_cast<std::uint8_t>(inverted ? 255 - ink[c] : ink[c]);
            std::uint8_t rgb[3];
            conversion.convertInks(stored, rgb, 1);
            // light is the light left after an ink and black. For {128,64,32,16}, magenta gives
            // 191 x 239 / 255 = 179.0 for red. Red follows magenta and green follows cyan because
            // this profile swaps those inks.
            const auto light = [&](int c) { return (255 - ink[c]) * (255 - ink[3]) / 255.0; };
            EXPECT_NEAR(rgb[0], light(1), 3);
            EXPECT_NEAR(rgb[1], light(0), 3);
            EXPECT_NEAR(rgb[2], light(2), 3);
        }
    }
}

TEST(ColourProfile, ProfilesThatCannotServeThePhotoAreRefusedWithTheirReason)
{
    ProfileBytes damaged = test::displayP3Profile();
    damaged.resize(damaged.size() / 2);
    ProfileBytes unnamedSpace = test::srgbProfile();
    const std::uint8_t anySpace[] = {0xAB, 0xB8, 0x12, 0x34};  // the header's colour space
    // Bytes 16 to 19 of an ICC header hold the colour space. Overwriting only them changes the
    // profile's space and leaves the rest intact.
    std::copy(std::begin(anySpace), std::end(anySpace), unnamedSpace.begin() + 16);
    struct Case {
        const char* name;
        ProfileBytes profile;
        PhotoColours colours;
        const char* text;
    };
    // Each text names the reason the profile was ignored: a header that is not ICC, a profile cut
    // in half, a colour kind that does not match the photo, or a size one byte over
    // kColourProfileLimit.
    const Case cases[] = {
        {"not a profile", ProfileBytes(300, 'x'), PhotoColours::Rgb,
         "colour profile ignored: not a valid ICC profile"},
        {"cut short", damaged, PhotoColours::Rgb,
         "colour profile ignored: no conversion to sRGB from it"},
        {"CMYK in RGB", test::swappedInksCmykProfile(), PhotoColours::Rgb,
         "colour profile ignored: a CMYK profile in an RGB photo"},
        {"RGB in grey", test::srgbProfile(), PhotoColours::Grey,
         "colour profile ignored: an RGB profile in a grey photo"},
        {"a space of no name", unnamedSpace, PhotoColours::Rgb,
         "colour profile ignored: another colour space's profile in an RGB photo"},
        {"grey in CMYK", test::greyGamma18Profile(), PhotoColours::InvertedCmyk,
         "colour profile ignored: a grey profile in a CMYK photo"},
        {"too large", ProfileBytes(kColourProfileLimit + 1, 0), PhotoColours::Rgb,
         "colour profile ignored: larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            conversionFor(c.profile, c.colours);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

}  // namespace
}  // namespace druvenke
