#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/photos/photo_preview.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/error_text.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_grid_fixture.h"
#include "tests/support/hostile_heif.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::errorOf;
using test::JpegOptions;

// picture as a plain 24-bit bitmap, as scanners write it.
std::vector<std::uint8_t> bitmapOf(const RgbPicture& picture)
{
    for (const test::BitmapForm& form : test::everyBitmapForm())
        if (form.bitCount == 24 && form.headerSize == 40 && !form.topDown)
            return test::encodeBitmap(picture, form);
    throw std::logic_error("no 24-bit form");
}

PhotoPreview previewOf(std::vector<std::uint8_t> bytes, bool bitmap, int box = 256)
{
    return previewPhoto(photoFormatFor(bitmap ? "photo.bmp" : "photo.jpg"), bytes.data(),
                        bytes.size(), box);
}

TEST(PreviewFit, FitsTheBoxWithoutEnlarging)
{
    struct Case {
        int width, height, box, fittedWidth, fittedHeight;
    };
    const Case cases[] = {
        {4000, 3000, 256, 256, 192}, {3000, 4000, 256, 192, 256}, {6000, 4000, 512, 512, 341},
        {300, 300, 256, 256, 256},   {256, 100, 256, 256, 100},  // already fits
        {100, 80, 256, 100, 80},                                 // smaller: never enlarged
        {10000, 3, 256, 256, 1},                                 // a side never rounds to 0
        {2, 9000, 256, 1, 256},
    };
    for (const Case& c : cases) {
        const PreviewSize fit = previewFit(c.width, c.height, c.box);
        EXPECT_EQ(fit.width, c.fittedWidth) << c.width << " x " << c.height << " in " << c.box;
        EXPECT_EQ(fit.height, c.fittedHeight) << c.width << " x " << c.height << " in " << c.box;
    }
}

TEST(PhotoPreview, EveryOrientationComesOutUprightAtThePreviewSize)
{
    // An upright 2048 x 1024 photo of four quarters, large enough to be decoded at 1/8 and
    // then shrunk; the tag says how it is stored.
    const RgbPicture upright = test::quadrantPicture(2048, 1024);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const PhotoPreview preview = previewOf(test::orientedJpeg(upright, orientation), false);
        EXPECT_EQ(preview.width, 2048);
        EXPECT_EQ(preview.height, 1024);
        ASSERT_EQ(preview.picture.width, 256);
        ASSERT_EQ(preview.picture.height, 128);
        EXPECT_LE(test::quadrantError(preview.picture), 8);
    }
}

TEST(PhotoPreview, ColoursFollowTheEmbeddedProfile)
{
    // Numbers stored with red and green swapped, in a profile that says so: the preview must
    // show the photo's real colours. The JPEG is stored turned (orientation 6) as well.
    const test::ProfileBytes swapping = test::swappedRedGreenProfile();
    const RgbPicture upright = test::quadrantPicture(1024, 512);
    const PhotoPreview untagged = previewOf(test::orientedJpeg(upright, 6), false);
    const PhotoPreview jpeg =
        previewOf(test::orientedJpeg(test::swappedRedGreen(upright), 6, swapping), false);
    EXPECT_EQ(jpeg.width, 1024);
    EXPECT_EQ(jpeg.height, 512);
    ASSERT_EQ(jpeg.picture.width, 256);
    ASSERT_EQ(jpeg.picture.height, 128);
    EXPECT_LE(test::quadrantError(untagged.picture), 8);
    EXPECT_LT(test::meanDifference(jpeg.picture, untagged.picture), 1.5);

    const test::BitmapForm v5{"v5-24", 124, 24, 0, {}, false};
    const RgbPicture colours = test::knownColours(48, 32, 8);
    const PhotoPreview bitmap = previewOf(
        test::withEmbeddedProfile(test::encodeBitmap(test::swappedRedGreen(colours), v5), swapping),
        true);
    EXPECT_LT(test::meanDifference(bitmap.picture, colours), 1.0);
}

TEST(PhotoPreview, EveryFormatShowsUprightInSrgbOnWhite)
{
    // Stored turned, in swapped colours its profile undoes, and clear on the left.
    const test::ProfileBytes swapping = test::swappedRedGreenProfile();
    const RgbPicture upright = test::quadrantPicture(1024, 512);
    const RgbPicture stored = test::storedFor(test::swappedRedGreen(upright), 6);
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(stored.width) * stored.height, 255);
    for (int y = stored.height * 3 / 4; y < stored.height; ++y)  // the upright left quarter
        std::fill_n(alpha.begin() + static_cast<std::ptrdiff_t>(y) * stored.width, stored.width, 0);
    test::PngOptions png;
    png.orientation = 6;
    png.iccProfile = swapping;
    png.alpha = alpha;
    test::WebpOptions webp;
    webp.orientation = 6;
    webp.iccProfile = swapping;
    webp.alpha = alpha;
    webp.lossless = true;
    test::HeifOptions heif;
    heif.rotation = 6;
    heif.iccProfile = swapping;
    heif.alpha = alpha;
    heif.avif = true;
    heif.thumbnailSize = 320;  // covers the preview: used instead of the whole picture
    const std::pair<const char*, std::vector<std::uint8_t>> photos[] = {
        {"a.png", test::encodeTestPng(stored, png)},
        {"a.webp", test::encodeTestWebp(stored, webp)},
        {"a.avif", test::encodeTestHeif(stored, heif)},
    };
    for (auto [name, bytes] : photos) {
        SCOPED_TRACE(name);
        const PhotoPreview preview =
            previewPhoto(photoFormatFor(name), bytes.data(), bytes.size(), 256);
        EXPECT_EQ(preview.width, 1024);
        EXPECT_EQ(preview.height, 512);
        ASSERT_EQ(preview.picture.width, 256);
        ASSERT_EQ(preview.picture.height, 128);
        const std::uint8_t* clear = preview.picture.row(64) + 3 * 20;
        EXPECT_GE(std::min({clear[0], clear[1], clear[2]}), 245);
        const std::uint8_t* opaque = preview.picture.row(32) + 3 * 200;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(opaque[c], test::kQuadrantColours[1][c], 10);
    }
}

TEST(PhotoPreview, AGridHeicShowsAllItsTilesUpright)
{
    // 2 x 3 tiles, the last row cropped, the grid turned as phones turn it.
    const RgbPicture upright = test::quadrantPicture(1024, 512);
    std::vector<std::uint8_t> bytes =
        test::encodeTestHeifGrid(test::storedFor(upright, 6), 256, 384, 6);
    const PhotoPreview preview =
        previewPhoto(photoFormatFor("a.heic"), bytes.data(), bytes.size(), 256);
    EXPECT_EQ(preview.width, 1024);
    EXPECT_EQ(preview.height, 512);
    ASSERT_EQ(preview.picture.width, 256);
    ASSERT_EQ(preview.picture.height, 128);
    EXPECT_LE(test::quadrantError(preview.picture), 8);
}

TEST(PhotoPreview, FineDetailIsAveragedNotDropped)
{
    // One-pixel black and white columns: dropping pixels would keep one of the two, averaging
    // gives mid-grey. A bitmap is not reduced by the decoder, so the shrink does it all; the
    // JPEG is reduced by the decoder and the shrink together.
    RgbPicture stripes(1024, 512);
    for (int y = 0; y < stripes.height; ++y)
        for (int x = 0; x < stripes.width; x += 2)
            std::memset(stripes.row(y) + 3 * x, 255, 3);
    JpegOptions lossless;
    lossless.quality = 100;
    lossless.fullChroma = true;
    const PhotoPreview previews[] = {
        previewOf(bitmapOf(stripes), true),
        previewOf(test::encodeTestJpeg(stripes, lossless), false),
    };
    for (const PhotoPreview& preview : previews) {
        EXPECT_EQ(preview.width, 1024);
        EXPECT_EQ(preview.height, 512);
        ASSERT_EQ(preview.picture.width, 256);
        ASSERT_EQ(preview.picture.height, 128);
        for (const std::uint8_t level : preview.picture.pixels)
            ASSERT_NEAR(level, 128, 6);
    }
}

TEST(PhotoPreview, SmallPhotosKeepTheirSizeAndPixels)
{
    const RgbPicture colours = test::knownColours(40, 30, 8);
    const PhotoPreview preview = previewOf(bitmapOf(colours), true);
    EXPECT_EQ(preview.width, 40);
    EXPECT_EQ(preview.height, 30);
    EXPECT_EQ(preview.picture.pixels, colours.pixels);
}

TEST(PhotoPreview, UndecodablePhotosRaiseTheTextARunWouldGive)
{
    const std::vector<std::uint8_t> jpeg = test::encodeTestJpeg(test::photoLikePicture(64, 48));
    const std::vector<std::uint8_t> png = {0x89, 'P',  'N', 'G', '\r', '\n',
                                           0x1A, '\n', 0,   0,   0,    13};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool bitmap;
        std::string text;
    };
    const Case cases[] = {
        {"an empty JPEG", {}, false, "Invalid floating point operation"},
        {"an empty bitmap", {}, true, "Invalid floating point operation"},
        {"a PNG named .jpg", png, false, "JPEG error #53"},
        {"a JPEG named .bmp", jpeg, true, "Bitmap image is not valid"},
        {"a header cut short", {jpeg.begin(), jpeg.begin() + 20}, false, "JPEG error #51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { previewOf(c.bytes, c.bitmap); }), c.text);
    }
}

// The preview's helper runs out of memory on a grid canvas far beyond its stated size; the
// tooltip names that, and the next photo's preview comes from a helper started afresh.
TEST(PhotoPreview, AFailureBehindTheWallIsThePhotosAndTheNextPhotoPreviews)
{
    test::TempFolder folder;
    test::writeFileBytes(folder.file("canvas.heic"), test::heifLocatedTwice());
    test::writeFileBytes(folder.file("next.png"),
                         test::encodeTestPng(test::photoLikePicture(64, 48)));
    EXPECT_EQ(errorOf([&] {
                  previewPhotoFile(folder.file("canvas.heic"), 256);
              }).rfind(formatErrorText("HEIF", "the photo needs more than "), 0),
              0u);
    EXPECT_EQ(previewPhotoFile(folder.file("next.png"), 256).picture.width, 64);
}

TEST(PhotoPreview, ADamagedJpegStillShowsWhatDecodes)
{
    const std::vector<std::uint8_t> jpeg = test::encodeTestJpeg(test::photoLikePicture(640, 480));
    const std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    const PhotoPreview preview = previewOf(cut, false);
    EXPECT_EQ(preview.picture.width, 256);
    EXPECT_EQ(preview.picture.height, 192);
    // The missing lower part is libjpeg's mid-grey.
    const std::uint8_t* last = preview.picture.row(191) + 3 * 128;
    EXPECT_NEAR(last[0], 128, 2);
}

TEST(PhotoPreview, FilesAreReadAsTheRunReadsThem)
{
    test::TempFolder folder;
    const std::vector<std::uint8_t> bitmap = bitmapOf(test::knownColours(20, 10, 8));
    test::writeFileBytes(folder.file("scan.Bmp"), bitmap);
    test::writeFileBytes(folder.file("scan.jpg"), bitmap);
    test::writeFileBytes(folder.file("notes.jpg"), {'n', 'o', 't', 'e', 's'});
    // The bytes decide the format; a name decides only for bytes of no known format.
    EXPECT_EQ(previewPhotoFile(folder.file("scan.Bmp"), 256).width, 20);
    EXPECT_EQ(previewPhotoFile(folder.file("scan.jpg"), 256).width, 20);
    EXPECT_EQ(errorOf([&] { previewPhotoFile(folder.file("notes.jpg"), 256); }), "JPEG error #53");
    const std::string missing = folder.file("gone.jpg");
    EXPECT_EQ(errorOf([&] { previewPhotoFile(missing, 256); }),
              "Cannot open file \"" + missing + "\". No such file or directory");
}

}  // namespace
}  // namespace druvenke
