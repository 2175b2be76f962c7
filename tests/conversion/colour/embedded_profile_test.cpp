// Photos that carry an ICC profile, through the whole resize.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/colour/colour_profile.h"
#include "conversion/files/file_io.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/hostile_jpeg.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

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
    test::resizeJpegToJpeg(jpeg.data(), jpeg.size(), 640, 480, r.canvas, encoded, &r.warnings);
    r.bytes.assign(encoded.data(), encoded.data() + encoded.size());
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
        // The limit counts the profile's bytes, not the 14-byte headers of its 65 pieces.
        {"at the limit", jpegOf(photo(), ProfileBytes(kColourProfileLimit, 'x')),
         "colour profile ignored: not a valid ICC profile"},
        {"more pieces than a profile has", test::emptyProfilePieces(jpegOf(photo()), 256),
         "colour profile ignored: its pieces in the file do not fit together"},
    };
    const Resized untagged = resize(jpegOf(photo()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Resized ignored = resize(c.jpeg);
        EXPECT_EQ(ignored.bytes, untagged.bytes);
        EXPECT_EQ(ignored.warnings, std::vector<std::string>{c.warning});
    }
}

// 3.6 MB of empty profile pieces: collected in time growing with their number, not its square
// (the square took minutes), and kept no further than a profile's 255 pieces.
TEST(EmbeddedProfile, AFileFullOfEmptyProfilePiecesCostsWhatItWeighs)
{
    const std::vector<std::uint8_t> jpeg = test::emptyProfilePieces(jpegOf(photo()), 200000);

    const Resized resized = resize(jpeg);

    EXPECT_EQ(resized.bytes, resize(jpegOf(photo())).bytes);
    EXPECT_EQ(resized.warnings,
              std::vector<std::string>{"colour profile ignored: its pieces in the file do not fit "
                                       "together"});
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

struct PreConverted {
    RgbPicture picture;  // the intermediate JPEG, decoded
    std::vector<std::string> warnings;
};

PreConverted preConvert(const test::TempFolder& folder, const std::vector<std::uint8_t>& bitmap)
{
    const std::string path = folder.file("photo.bmp");
    test::writeFileBytes(path, bitmap);
    ByteBuffer source;
    ReaderMemory memory;
    PreConverted out;
    readWholeFile(path, source);
    test::preConvertBitmapBytes(source, 100, memory, &out.warnings);
    const EncodedJpeg& jpeg = memory.intermediate;
    out.picture =
        test::decodeTestJpeg(std::vector<std::uint8_t>(jpeg.data(), jpeg.data() + jpeg.size()));
    return out;
}

TEST(EmbeddedProfile, BitmapsAreConvertedFromTheProfileTheyEmbedButNeverALinkedOne)
{
    test::TempFolder folder;
    const ProfileBytes swapping = test::swappedRedGreenProfile();
    test::writeFileBytes(folder.file("swapping.icc"), swapping);
    // Pixels kept where they lie in the file (24 bits), and pixels decoded first (8 bits).
    const test::BitmapForm forms[] = {{"v5-24", 124, 24, 0, {}, false},
                                      {"v5-pal8", 124, 8, 0, {}, false}};
    for (const test::BitmapForm& form : forms) {
        SCOPED_TRACE(form.name);
        const RgbPicture picture = test::knownColours(48, 32, 8);
        const std::vector<std::uint8_t> plain = test::encodeBitmap(picture, form);
        const PreConverted untagged = preConvert(folder, plain);

        const std::vector<std::uint8_t> stored =
            test::encodeBitmap(test::swappedRedGreen(picture), form);
        const PreConverted embedded =
            preConvert(folder, test::withEmbeddedProfile(stored, swapping));
        EXPECT_LT(test::meanDifference(embedded.picture, untagged.picture), 1.0);
        EXPECT_TRUE(embedded.warnings.empty());

        // The file a linked profile names is not opened: the pixels are taken as they are.
        const PreConverted linked =
            preConvert(folder, test::withLinkedProfile(plain, folder.file("swapping.icc")));
        EXPECT_EQ(linked.picture.pixels, untagged.picture.pixels);
        EXPECT_TRUE(linked.warnings.empty());

        std::vector<std::uint8_t> outside = test::withEmbeddedProfile(plain, swapping);
        outside.resize(outside.size() - 1);
        const PreConverted ignored = preConvert(folder, outside);
        EXPECT_EQ(ignored.picture.pixels, untagged.picture.pixels);
        EXPECT_EQ(ignored.warnings,
                  std::vector<std::string>{"colour profile ignored: it lies outside the file"});
    }
}

}  // namespace
}  // namespace druvenke
