/*
 * Drives the JPEG resize path end to end. Source files or bytes in memory are decoded at 1, 1/2,
 * 1/4 or 1/8 scale, turned upright by their EXIF orientation, fitted to a box and written as a
 * three-component JPEG. The tests check fitted sizes, that the whole picture lands on the canvas,
 * and colours for progressive, arithmetic, CMYK, YCCK and grey sources. They also check what a
 * cut-off scan gives, and that hostile headers are refused by the memory budget or scan limit
 * before any large allocation. The last tests check the error texts for rejected sources and
 * files, and that a failed conversion leaves no destination.
 */
#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "conversion/jpeg/jpeg_decoder.h"
#include "conversion/messages/error_texts.h"
#include "conversion/scaling/fit_to_box.h"
#include "tests/support/error_text.h"
#include "tests/support/hostile_jpeg.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::errorOf;
using test::JpegOptions;
using test::TempFolder;

// Resizes the bytes in memory into a 640 x 480 box unless another box is given.
RgbPicture resizeInMemory(const std::vector<std::uint8_t>& jpeg, int boxW = 640, int boxH = 480)
{
    return test::resizeJpegInMemory(jpeg.data(), jpeg.size(), boxW, boxH);
}

// Address of pixel (x, y): three bytes per pixel from the row's start, with no bounds check.
const std::uint8_t* pixel(const RgbPicture& p, int x, int y)
{
    return p.row(y) + 3 * x;
}

// stat follows links, so a link to a missing file counts as absent.
bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TEST(PhotoResize, WritesTheFittedSizeForEachDecodeScale)
{
    struct Case {
        int wi, hi, wo, ho;
    };
    // Each output side is the source side times min(boxW / wi, boxH / hi), rounded. For 1200 x
    // 1600 that factor is 480 / 1600 = 0.3, giving 360 x 480. For 5200 x 300 it gives 300 × 640 /
    // 5200 = 36.9, so the expected 37 shows rounding to nearest and not truncation. For 641 x 479
    // it gives 478.25, so 478.
    const Case cases[] = {
        {1600, 1200, 640, 480},  // 1/2
        {1200, 1600, 360, 480},  // 1/2, taller than the box
        {2900, 400, 640, 88},    // 1/4
        {5200, 300, 640, 37},    // 1/8
        {641, 479, 640, 478},    // full size
        {320, 240, 640, 480},    // enlarged
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wi) + "x" + std::to_string(c.hi));
        const std::string source = folder.file("in.jpg");
        const std::string destination = folder.file("out.jpg");
        // The same two names serve every case, so each case overwrites the previous case's source
        // and destination.
        test::writeFileBytes(source, test::encodeTestJpeg(test::photoLikePicture(c.wi, c.hi)));
        test::resizeToBox(source, destination, 640, 480);
        const test::JpegFacts facts = test::jpegFacts(test::readFileBytes(destination));
        EXPECT_EQ(facts.width, c.wo);
        EXPECT_EQ(facts.height, c.ho);
        EXPECT_EQ(facts.components, 3);
    }
}

TEST(PhotoResize, DecodesAtTheChosenScale)
{
    const std::vector<std::uint8_t> jpeg = test::encodeTestJpeg(test::photoLikePicture(1001, 751));
    const JpegHeader header = readJpegHeader(jpeg.data(), jpeg.size());
    // Each decoded side is the source side divided by the scale and rounded up: at 1/8, 1001 gives
    // 126 and 751 gives 94.
    for (int s : {1, 2, 4, 8}) {
        const RgbPicture decoded = decodeJpegScaled(jpeg.data(), jpeg.size(), header, s);
        EXPECT_EQ(decoded.width, (1001 + s - 1) / s);
        EXPECT_EQ(decoded.height, (751 + s - 1) / s);
    }
}

TEST(PhotoResize, PhotoOfTheBoxSizeIsCopiedPixelForPixel)
{
    const std::vector<std::uint8_t> jpeg = test::encodeTestJpeg(test::photoLikePicture(640, 480));
    const JpegHeader header = readJpegHeader(jpeg.data(), jpeg.size());
    const RgbPicture decoded = decodeJpegScaled(jpeg.data(), jpeg.size(), header, 1);
    // A photo already the box's size must reach the canvas unchanged, not merely close.
    EXPECT_EQ(test::maxDifference(resizeInMemory(jpeg), decoded), 0);
    // The float inverse DCT stays within rounding of libjpeg's default one.
    EXPECT_LE(test::maxDifference(decoded, test::decodeTestJpeg(jpeg)), 4);
}

TEST(PhotoResize, EnlargingRepeatsEachPixelTwice)
{
    const std::vector<std::uint8_t> jpeg = test::encodeTestJpeg(test::photoLikePicture(320, 240));
    const RgbPicture decoded =
        decodeJpegScaled(jpeg.data(), jpeg.size(), readJpegHeader(jpeg.data(), jpeg.size()), 1);
    const RgbPicture canvas = resizeInMemory(jpeg);
    ASSERT_EQ(canvas.width, 640);
    // Steps of 7 rows and 3 columns take both even and odd x and y, so both copies of a repeated
    // pixel are checked against decoded pixel (x / 2, y / 2).
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 3)
            ASSERT_EQ(0, std::memcmp(pixel(canvas, x, y), pixel(decoded, x / 2, y / 2), 3))
                << x << "," << y;
}

// Red rises from left to right and green from top to bottom, so the canvas's corners
// tell whether the whole picture landed on it, unshifted and uncropped.
void expectWholePictureLanded(const RgbPicture& canvas)
{
    // Last column and row, so the corners are read at the canvas edges; each check allows 12
    // levels for compression and scaling.
    const int w = canvas.width - 1, h = canvas.height - 1;
    EXPECT_NEAR(pixel(canvas, 0, 0)[0], 0, 12);
    EXPECT_NEAR(pixel(canvas, w, 0)[0], 255, 12);
    EXPECT_NEAR(pixel(canvas, 0, 0)[1], 0, 12);
    EXPECT_NEAR(pixel(canvas, 0, h)[1], 255, 12);
    // The centre must sit near half in both channels, so the gradient is spread evenly across the
    // canvas and is not only right at its edges.
    EXPECT_NEAR(pixel(canvas, w / 2, h / 2)[0], 128, 12);
    EXPECT_NEAR(pixel(canvas, w / 2, h / 2)[1], 128, 12);
}

TEST(PhotoResize, ScalesTheWholePictureAtEveryReduction)
{
    struct Case {
        int wi, hi, boxW, boxH;
    };
    // 40 x 30 is 1/32 of 1280 x 960, beyond the largest decode reduction of 1/8, so the decoded
    // 160 x 120 must be scaled down further.
    const Case cases[] = {
        {1600, 1200, 640, 480},  // 1/2, then 0.8
        {2000, 1500, 640, 480},  // 1/4, then 0.78
        {1280, 960, 40, 30},     // 32 times the box: 1/8, then a further quarter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wi) + "x" + std::to_string(c.hi));
        JpegOptions options;
        options.fullChroma = true;
        const RgbPicture canvas = resizeInMemory(
            test::encodeTestJpeg(test::positionPicture(c.wi, c.hi), options), c.boxW, c.boxH);
        EXPECT_EQ(canvas.width, c.boxW);
        EXPECT_EQ(canvas.height, c.boxH);
        expectWholePictureLanded(canvas);
    }
}

TEST(PhotoResize, SourceFormsDecodeToTheSamePicture)
{
    const RgbPicture source = test::photoLikePicture(800, 600);
    const RgbPicture baseline = resizeInMemory(test::encodeTestJpeg(source));
    struct Case {
        const char* name;
        JpegOptions options;
        int tolerance;
    };
    JpegOptions progressive, arithmetic;
    progressive.progressive = true;
    arithmetic.arithmetic = true;
    // Tolerance 0: the same picture coded progressively or with arithmetic coding must decode to
    // exactly the baseline result.
    const Case cases[] = {
        {"progressive", progressive, 0},  // the same coefficients, decoded completely
        {"arithmetic", arithmetic, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbPicture canvas = resizeInMemory(test::encodeTestJpeg(source, c.options));
        EXPECT_LE(test::maxDifference(canvas, baseline), c.tolerance);
    }
}

TEST(PhotoResize, CmykAndYcckComeOutInTheRightColours)
{
    RgbPicture source(64, 64);
    const std::uint8_t colours[4][3] = {
        {220, 30, 40}, {30, 200, 60}, {40, 50, 210}, {240, 230, 70}};
    // Each 32 x 32 quadrant takes one colour, index (y / 32) × 2 + x / 32, so colour 3 fills the
    // bottom right.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            std::memcpy(source.row(y) + 3 * x, colours[(y / 32) * 2 + x / 32], 3);
    for (bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        JpegOptions options;
        options.cmyk = true;
        options.ycck = ycck;
        const RgbPicture canvas = resizeInMemory(test::encodeTestJpeg(source, options), 64, 64);
        // Read at each quadrant's centre, 16 or 48 on each axis, away from the edges where colours
        // meet; each channel may be off by 6 levels.
        for (int q = 0; q < 4; ++q)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pixel(canvas, 16 + 32 * (q % 2), 16 + 32 * (q / 2))[c], colours[q][c],
                            6)
                    << "quadrant " << q << " channel " << c;
    }
}

TEST(PhotoResize, GrayscaleBecomesThreeComponentGreyFromTheGreyLevels)
{
    TempFolder folder;
    JpegOptions options;
    options.grayscale = true;
    const std::vector<std::uint8_t> jpeg =
        test::encodeTestJpeg(test::photoLikePicture(300, 200), options);
    test::writeFileBytes(folder.file("grey.jpg"), jpeg);
    test::resizeToBox(folder.file("grey.jpg"), folder.file("out.jpg"), 640, 480);
    // The file written from a single-component source must still have three components.
    EXPECT_EQ(test::jpegFacts(test::readFileBytes(folder.file("out.jpg"))).components, 3);

    bool level[256] = {};
    // Marks the 236 values (j × 255 + 117) / 235 for j from 0 to 235, which is j × 255 / 235
    // rounded to nearest: j = 1 gives 1, and j = 235 gives 255. Every canvas value must be one of
    // these and equal in all three channels.
    for (int j = 0; j < 236; ++j)
        level[(j * 255 + 117) / 235] = true;
    const RgbPicture canvas = resizeInMemory(jpeg);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint8_t* p = pixel(canvas, x, y);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
            ASSERT_TRUE(level[p[0]]) << int(p[0]) << " is not one of the 236 levels";
        }
}

TEST(PhotoResize, ScanCutInTheMiddleDecodesMidGreyBelow)
{
    JpegOptions options;
    options.fullChroma = true;
    std::vector<std::uint8_t> jpeg = test::encodeTestJpeg(test::positionPicture(640, 480), options);
    const RgbPicture whole = resizeInMemory(jpeg);
    std::vector<std::string> warnings;
    // The same warnings vector serves both calls, so it must be empty after the whole file for the
    // final check to show exactly one warning from the cut file.
    test::resizeJpegInMemory(jpeg.data(), jpeg.size(), 640, 480, {}, &warnings);
    EXPECT_TRUE(warnings.empty());
    // Half the file is dropped, so the scan ends part-way through the picture.
    jpeg.resize(jpeg.size() / 2);
    const RgbPicture cut =
        test::resizeJpegInMemory(jpeg.data(), jpeg.size(), 640, 480, {}, &warnings);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(pixel(cut, 320, 479)[c], 128);
    EXPECT_EQ(std::memcmp(cut.row(0), whole.row(0), cut.stride()), 0);
    // Not an error, but the front end can name the damaged photo.
    EXPECT_EQ(warnings, std::vector<std::string>{"Premature end of JPEG file"});
}

TEST(PhotoResize, HostileJpegsHitTheirLimitBeforeTakingTheMemory)
{
    // 64 MiB, below the 1/8-scale picture that a 65500 x 65500 header would need.
    DecodingLimits small;
    small.memoryBudget = 64 << 20;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        DecodingLimits limits;
        std::string text;
    };
    // The 16384 case works out as 3 components × 2048 × 2048 blocks × 128 bytes, which is 1.5 GiB.
    // For 65500 at 1/8, each side is 8188, and 8188 × 8188 × 3 bytes is about 200 MB, over the 64
    // MiB given.
    const Case cases[] = {
        // 1.5 GiB of coefficients for 40 KB of data.
        {"progressive 4:4:4 declaring 16384 x 16384",
         test::hugeProgressiveJpeg(16384, 16384, true),
         {},
         memoryBudgetText(kMemoryBudget)},
        {"progressive declaring 65500 x 65500",
         test::hugeProgressiveJpeg(65500, 65500, false),
         {},
         memoryBudgetText(kMemoryBudget)},
        // Sequential: no coefficients are kept, but the picture at 1/8 is 200 MB.
        {"baseline declaring 65500 x 65500",
         test::declaringSize(test::encodeTestJpeg(test::photoLikePicture(64, 48)), 65500, 65500),
         small, memoryBudgetText(64 << 20)},
        {"600 scans", test::manyScansJpeg(600), {}, scanLimitText(DecodingLimits{}.scanLimit)},
        // A few KB whose 800 MB of coefficients would fit the budget: refused before allocating.
        {"grey progressive declaring 20000 x 20000 with 499 scans",
         test::declaringSize(test::manyScansJpeg(499, true), 20000, 20000),
         {},
         text::kJpegTooShort},
        // 32 MB of coefficients are let through, but 499 passes over them are not.
        {"grey progressive declaring 4000 x 4000 with 499 scans",
         test::declaringSize(test::manyScansJpeg(499, true), 4000, 4000),
         {},
         text::kJpegTooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::LargestAllocation largest;
        // Each case must fail with its own text while largest.bytes() stays within 640 x 480 x 3 =
        // 921,600 bytes. This shows the limit was hit before any picture or coefficient buffer was
        // taken.
        EXPECT_EQ(errorOf([&] {
                      test::resizeJpegInMemory(c.bytes.data(), c.bytes.size(), 640, 480, c.limits);
                  }),
                  c.text);
        EXPECT_LE(largest.bytes(), std::size_t{640 * 480 * 3});  // the canvas, no picture
    }
    // What the limits let through: a 100-megapixel progressive photo, and a photo with the
    // scans of a hand-made script.
    const JpegHeader photo = readJpegHeader(test::hugeProgressiveJpeg(12000, 8000, true).data(),
                                            test::hugeProgressiveJpeg(12000, 8000, true).size());
    // 4:4:4 at 12000 x 8000 is 1500 x 1000 blocks for each of 3 components at 128 bytes a block,
    // which is 576,000,000 bytes.
    EXPECT_EQ(photo.coefficientBytes, std::size_t{3} * 1500 * 1000 * 128);
    // The coefficients, plus the picture at 1/8 (1500 x 1000 x 3 bytes), plus 40 MiB must still
    // fit the default budget, so a real 100-megapixel photo is not refused.
    EXPECT_LT(photo.coefficientBytes + std::size_t{1500} * 1000 * 3 + (40 << 20), kMemoryBudget);
    const std::vector<std::uint8_t> scans = test::manyScansJpeg(DecodingLimits{}.scanLimit);
    // Exactly scanLimit scans must decode while the 600 above are refused, so the limit counts the
    // last allowed scan.
    ASSERT_EQ(test::scanCount(scans), DecodingLimits{}.scanLimit);
    EXPECT_EQ(resizeInMemory(scans).width, 640);
}

TEST(PhotoResize, OnlyTheFirstExifSegmentIsReadAndNoneIsKept)
{
    // 6 MB of APP1 segments between the first EXIF segment (turned: 6) and a second (3).
    const RgbPicture upright = test::quadrantPicture(64, 32);
    JpegOptions turned;
    turned.orientation = 3;
    const std::vector<std::uint8_t> padded = test::paddedWithApp1(
        test::orientedJpeg(upright, 6), 100, test::encodeTestJpeg(upright, turned));
    const test::LargestAllocation largest;
    const JpegHeader header = readJpegHeader(padded.data(), padded.size());
    EXPECT_EQ(header.orientation, 6);
    const RgbPicture canvas = resizeInMemory(padded);
    // 64 x 32 fitted to 640 x 480 is 640 x 320, so a 320-high canvas shows the orientation 6
    // source was turned back upright.
    EXPECT_EQ(canvas.height, 320);
    EXPECT_LE(test::quadrantError(canvas), 8);
    // A largest allocation under 1 MiB, while 6 MB of segments are read, shows the padding was
    // skipped and not buffered.
    EXPECT_LT(largest.bytes(), std::size_t{1} << 20);
}

TEST(PhotoResize, EveryOrientationComesOutUpright)
{
    // An upright 64 x 32 picture of four quarters; the tag says how it is stored.
    const RgbPicture upright = test::quadrantPicture(64, 32);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        // For every tag, the upright 64 x 32 picture must fit the box as 640 x 320.
        const RgbPicture canvas = resizeInMemory(test::orientedJpeg(upright, orientation));
        ASSERT_EQ(canvas.width, 640);
        ASSERT_EQ(canvas.height, 320);
        EXPECT_LE(test::quadrantError(canvas), 8);
    }
}

TEST(PhotoResize, AMissingOrUnknownOrientationLeavesThePictureAsStored)
{
    for (int tag : {0, 9}) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        JpegOptions options;
        options.orientation = tag;
        const RgbPicture canvas =
            resizeInMemory(test::encodeTestJpeg(test::photoLikePicture(32, 64), options));
        // 32 x 64 fitted as stored: min(640 / 32, 480 / 64) = 7.5 gives 240 x 480.
        EXPECT_EQ(canvas.width, 240);
        EXPECT_EQ(canvas.height, 480);
    }
}

std::size_t sofOffset(const std::vector<std::uint8_t>& jpeg)
{
    // Finds the first 0xFF 0xC0 pair, the baseline frame marker; bytes without one, such as a
    // progressive file, make it throw.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            return i;
    throw std::logic_error("no SOF0");
}

std::vector<std::uint8_t> withSofField(std::vector<std::uint8_t> jpeg, int offset, int value,
                                       int bytes)
{
    // Offsets count from after the marker and its two-byte length, in the frame header's order:
    // precision at 0, height at 1, width at 3. Values are written big-endian over the given number
    // of bytes.
    const std::size_t field = sofOffset(jpeg) + 4 + offset;
    for (int b = 0; b < bytes; ++b)
        jpeg[field + b] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - b)));
    return jpeg;
}

TEST(PhotoResize, RejectedSourcesRaiseTheirTextAndLeaveNoDestination)
{
    const std::vector<std::uint8_t> good = test::encodeTestJpeg(test::photoLikePicture(40, 30));
    // Everything before the frame marker, so the file ends before any frame header.
    const std::vector<std::uint8_t> beforeFrame(good.begin(), good.begin() + sofOffset(good));
    const std::vector<std::uint8_t> bmp = {'B', 'M', 0x46, 0, 0, 0, 0,  0,
                                           0,   0,   0x36, 0, 0, 0, 40, 0};
    const std::vector<std::uint8_t> png = {0x89, 'P',  'N', 'G', '\r', '\n',
                                           0x1A, '\n', 0,   0,   0,    13};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const Case cases[] = {
        {"a bitmap named .jpg", bmp, "JPEG error #53"},
        {"a PNG named .jpg", png, "JPEG error #53"},
        {"ends before the frame", beforeFrame, "JPEG error #51"},
        {"12-bit samples", withSofField(good, 0, 12, 1), "JPEG error #15"},
        {"wider than 65500", withSofField(good, 3, 65501, 2), "JPEG error #41"},
        {"an empty file", {}, "Invalid floating point operation"},
        {"2000 x 1", test::encodeTestJpeg(test::photoLikePicture(2000, 1)),
         "Floating point division by zero"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFileBytes(folder.file("in.jpg"), c.bytes);
        EXPECT_EQ(errorOf([&] {
                      test::resizeToBox(folder.file("in.jpg"), folder.file("out.jpg"), 640, 480);
                  }),
                  c.text);
        // Every rejection must leave no out.jpg behind, although the same name is tried in each
        // case.
        EXPECT_FALSE(exists(folder.file("out.jpg")));
    }
}

TEST(PhotoResize, FileFailuresNameThePath)
{
    TempFolder folder;
    const std::string source = folder.file("in.jpg");
    const std::string missing = folder.file("nothing here.jpg");
    const std::string badDestination = folder.file("no such folder/out.jpg");
    test::writeFileBytes(source, test::encodeTestJpeg(test::photoLikePicture(40, 30)));
    // A missing source names the source path, and no destination may appear.
    EXPECT_EQ(errorOf([&] { test::resizeToBox(missing, folder.file("out.jpg"), 640, 480); }),
              "Cannot open file \"" + missing + "\". No such file or directory");
    EXPECT_FALSE(exists(folder.file("out.jpg")));
    // A destination inside a missing folder names the destination path.
    EXPECT_EQ(errorOf([&] { test::resizeToBox(source, badDestination, 640, 480); }),
              "Cannot create file \"" + badDestination + "\". No such file or directory");
}

TEST(PhotoResize, ReplacesAnExistingDestination)
{
    TempFolder folder;
    test::writeFileBytes(folder.file("in.jpg"),
                         test::encodeTestJpeg(test::photoLikePicture(800, 600)));
    // A 900,000-byte file of 'x' sits at the destination, so reading back a 640-wide JPEG shows it
    // was replaced.
    test::writeFileBytes(folder.file("out.jpg"), std::vector<std::uint8_t>(900000, 'x'));
    test::resizeToBox(folder.file("in.jpg"), folder.file("out.jpg"), 640, 480);
    EXPECT_EQ(test::jpegFacts(test::readFileBytes(folder.file("out.jpg"))).width, 640);
}

}  // namespace
}  // namespace druvenke
