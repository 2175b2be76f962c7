// Small JPEG and BMP files whose decoding takes hundreds of MB within every rule they pass,
// converted by the real druvenke-batch: the decoding memory is the helper's, so the program's
// own peak stays that of a run of small photos, and the photo converts or fails by its name.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/stopped_batch.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/hostile_jpeg.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using Bytes = std::vector<std::uint8_t>;

#if defined(__SANITIZE_ADDRESS__)
constexpr long kOwnPeakBound = 200 * 1024;
#else
constexpr long kOwnPeakBound = 100 * 1024;
#endif

// 8192 x 8192 (200 MB decoded) in runs of one colour, a row ended by its end-of-line code: a
// little more than the byte for every 512 pixels the reader asks of run-length data.
Bytes bitmapBomb()
{
    constexpr int kSide = 8192;
    Bytes rows;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; x += 255)
            rows.insert(rows.end(), {static_cast<std::uint8_t>(std::min(255, kSide - x)), 0});
        rows.insert(rows.end(), {0, 0});
    }
    rows.insert(rows.end(), {0, 1});
    for (const test::BitmapForm& form : test::everyBitmapForm()) {
        if (std::string(form.name) == "rle8")
            return test::bitmapWithData(form, kSide, kSide, {test::Rgb{200, 30, 30}}, rows);
    }
    throw std::invalid_argument("no rle8 form");
}

// 8192 x 8192 progressive (200 MB of coefficients), padded to the size that the rule of 2 KB
// of coefficients a byte of file lets through.
Bytes progressiveBomb()
{
    return test::paddedWithApp1(test::hugeProgressiveJpeg(8192, 8192, false), 2);
}

struct Bomb {
    const char* name;
    std::function<Bytes()> make;
};

void PrintTo(const Bomb& bomb, std::ostream* out)
{
    *out << bomb.name;
}

class ProgramMemory : public ::testing::TestWithParam<Bomb> {};

TEST_P(ProgramMemory, ABombsDecodingIsNotTheProgramsOwn)
{
    const Bomb& bomb = GetParam();
    test::TempFolder folder;
    test::writeFileBytes(folder.file(bomb.name), bomb.make());
    // After the bomb, so that the program stops where its own peak is read.
    test::writeTestJpeg(folder.file("z.jpg"), 40, 30);
    StoppedRun run;
    run.args = {"-k", "-j", "1", folder.path()};
    run.stopAfter = 2;
    long ownPeak = -1;

    const test::Outcome outcome =
        runStopped(run, [&](pid_t batch) { ownPeak = ownMemoryPeaks(batch).resident; });

    EXPECT_EQ(outcome.signal, 0);
    ASSERT_NE(ownPeak, -1) << "it never stopped after photo 2\n" << outcome.err;
    EXPECT_LT(ownPeak, kOwnPeakBound);
    const std::string results = folder.file("Foto per Tarvoleni/");
    const bool converted = outcome.exitCode == 0;
    if (!converted) {
        EXPECT_EQ(outcome.err.rfind(
                      "druvenke-batch: photo 1 \"" + std::string(bomb.name) + "\" failed:\n", 0),
                  0u)
            << outcome.err;
    }
    EXPECT_TRUE(std::filesystem::exists(results + (converted ? "2.jpg" : "1.jpg")));
}

INSTANTIATE_TEST_SUITE_P(
    Bombs, ProgramMemory,
    ::testing::Values(Bomb{"bitmap.bmp", bitmapBomb}, Bomb{"progressive.jpg", progressiveBomb}),
    [](const ::testing::TestParamInfo<Bomb>& info) {
        return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
    });

}  // namespace
}  // namespace druvenke
