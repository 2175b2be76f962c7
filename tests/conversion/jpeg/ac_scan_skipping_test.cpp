// Skipping a progressive photo's AC scans at 1/8 must never change a byte of the picture or
// lose a warning about a photo cut short: every case is decoded with and without it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/jpeg/ac_scan_skipping.h"
#include "conversion/jpeg/jpeg_decoder.h"
#include "tests/support/hostile_jpeg.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::JpegOptions;
using test::ScanStep;

struct Decoded {
    RgbPicture picture;
    std::string warning;
};

Decoded decode(const std::vector<std::uint8_t>& jpeg, int scaleDenom, bool skip)
{
    const JpegHeader header = readJpegHeader(jpeg.data(), jpeg.size());
    DecodingLimits limits;
    limits.skipUnreadScans = skip;
    Decoded decoded;
    decoded.picture =
        decodeJpegScaled(jpeg.data(), jpeg.size(), header, scaleDenom, limits, &decoded.warning);
    return decoded;
}

bool skipsScans(const std::vector<std::uint8_t>& jpeg)
{
    const JpegHeader header = readJpegHeader(jpeg.data(), jpeg.size());
    return !streamWithoutAcScans(jpeg.data(), jpeg.size(), header.dcOnlyAtEighth, 500).empty();
}

void expectSameAtEveryScale(const std::vector<std::uint8_t>& jpeg)
{
    for (int scale : {1, 2, 4, 8}) {
        SCOPED_TRACE("scale 1/" + std::to_string(scale));
        const Decoded skipped = decode(jpeg, scale, true);
        const Decoded whole = decode(jpeg, scale, false);
        ASSERT_EQ(skipped.picture.width, whole.picture.width);
        ASSERT_EQ(skipped.picture.height, whole.picture.height);
        EXPECT_EQ(test::maxDifference(skipped.picture, whole.picture), 0);
        EXPECT_EQ(skipped.warning, whole.warning);
    }
}

std::vector<ScanStep> spectralSelectionOnly()
{
    return {{{0, 1, 2}, 0, 0, 0, 0},
            {{0}, 1, 5, 0, 0},
            {{2}, 1, 63, 0, 0},
            {{1}, 1, 63, 0, 0},
            {{0}, 6, 63, 0, 0}};
}

std::vector<ScanStep> successiveApproximation()
{
    return {{{0, 1, 2}, 0, 0, 0, 2}, {{0}, 1, 63, 0, 2},      {{1}, 1, 63, 0, 1},
            {{2}, 1, 63, 0, 1},      {{0, 1, 2}, 0, 0, 2, 1}, {{0}, 1, 63, 2, 1},
            {{0, 1, 2}, 0, 0, 1, 0}, {{1}, 1, 63, 1, 0},      {{2}, 1, 63, 1, 0},
            {{0}, 1, 63, 1, 0}};
}

// DC scans one component at a time, and bands that split the first nine coefficients.
std::vector<ScanStep> separateDcAndNarrowBands()
{
    return {{{0}, 0, 0, 0, 1}, {{1}, 0, 0, 0, 0},  {{2}, 0, 0, 0, 0},
            {{0}, 1, 2, 0, 0}, {{0}, 3, 9, 0, 0},  {{1}, 1, 63, 0, 0},
            {{0}, 0, 0, 1, 0}, {{2}, 1, 63, 0, 0}, {{0}, 10, 63, 0, 0}};
}

// Coefficient 1 of Y is never refined to full precision: block smoothing estimates it in
// the whole stream, so nothing may be skipped.
std::vector<ScanStep> leftUnrefined()
{
    return {{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 1}, {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0}};
}

// No AC coefficient of Y below 10 ever arrives: smoothing rewrites DC values then.
std::vector<ScanStep> lowBandsMissing()
{
    return {{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 10, 63, 0, 0}, {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0}};
}

struct ScriptCase {
    const char* name;
    std::vector<ScanStep> script;  // empty: libjpeg's own progression
    bool fullChroma;
    bool grayscale;
    int restartInterval;
    bool skips;  // whether any scan is skipped at 1/8
};

TEST(AcScanSkipping, GivesTheSamePictureAndWarningsAtEveryScale)
{
    const ScriptCase cases[] = {
        {"libjpeg's progression, 4:2:0", {}, false, false, 0, true},
        {"libjpeg's progression, 4:4:4", {}, true, false, 0, true},
        {"libjpeg's progression, grey", {}, false, true, 0, true},
        {"with restart markers", {}, false, false, 3, true},
        {"spectral selection only", spectralSelectionOnly(), false, false, 0, true},
        {"successive approximation", successiveApproximation(), true, false, 0, true},
        {"separate DC, narrow bands", separateDcAndNarrowBands(), false, false, 0, true},
        {"left unrefined", leftUnrefined(), false, false, 0, false},
        {"low bands missing", lowBandsMissing(), true, false, 0, false},
    };
    const RgbPicture picture = test::photoLikePicture(203, 149, 7);
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        JpegOptions options;
        options.progressive = true;
        options.scanScript = c.script;
        options.fullChroma = c.fullChroma;
        options.grayscale = c.grayscale;
        options.restartInterval = c.restartInterval;
        const std::vector<std::uint8_t> jpeg = test::encodeTestJpeg(picture, options);
        EXPECT_EQ(skipsScans(jpeg), c.skips);
        expectSameAtEveryScale(jpeg);
    }
}

TEST(AcScanSkipping, SkipsOnlyComponentsTheOneByOneDctBuilds)
{
    const RgbPicture picture = test::photoLikePicture(64, 48, 3);
    JpegOptions options;
    options.progressive = true;
    std::vector<std::uint8_t> jpeg = test::encodeTestJpeg(picture, options);
    // 4:2:0: libjpeg scales the chroma up by a 2x2 inverse DCT, which reads AC coefficients.
    EXPECT_EQ(readJpegHeader(jpeg.data(), jpeg.size()).dcOnlyAtEighth, 1U);
    options.fullChroma = true;
    jpeg = test::encodeTestJpeg(picture, options);
    EXPECT_EQ(readJpegHeader(jpeg.data(), jpeg.size()).dcOnlyAtEighth, 7U);
}

TEST(AcScanSkipping, KeepsTheWholeStreamWhereLibjpegWouldSeeSomethingAmiss)
{
    JpegOptions options;
    options.progressive = true;
    const std::vector<std::uint8_t> good =
        test::encodeTestJpeg(test::photoLikePicture(96, 64, 5), options);
    ASSERT_TRUE(skipsScans(good));
    const JpegHeader header = readJpegHeader(good.data(), good.size());
    // More scans than the limit: the whole stream goes to libjpeg, which refuses it.
    EXPECT_TRUE(streamWithoutAcScans(good.data(), good.size(), header.dcOnlyAtEighth,
                                     test::scanCount(good) - 1)
                    .empty());
    // A refinement repeated: libjpeg warns of the bogus progression.
    EXPECT_FALSE(skipsScans(test::manyScansJpeg(20)));
    options.arithmetic = true;
    EXPECT_FALSE(skipsScans(test::encodeTestJpeg(test::photoLikePicture(96, 64, 5), options)));
    options.progressive = options.arithmetic = false;
    EXPECT_FALSE(skipsScans(test::encodeTestJpeg(test::photoLikePicture(96, 64, 5), options)));
}

TEST(AcScanSkipping, APhotoCutShortStillWarns)
{
    JpegOptions options;
    options.progressive = true;
    const std::vector<std::uint8_t> whole =
        test::encodeTestJpeg(test::photoLikePicture(203, 149, 9), options);
    // Cut in the last scan (an AC refinement of Y), in the middle, and in the first (DC) scan.
    for (const double keep : {0.95, 0.6, 0.1}) {
        SCOPED_TRACE(keep);
        const std::vector<std::uint8_t> cut(
            whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * keep));
        const Decoded skipped = decode(cut, 8, true);
        EXPECT_EQ(skipped.warning, "Premature end of JPEG file");
        const Decoded plain = decode(cut, 8, false);
        EXPECT_EQ(test::maxDifference(skipped.picture, plain.picture), 0);
    }
}

}  // namespace
}  // namespace druvenke
