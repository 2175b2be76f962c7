// The decoder wall seen from outside, through the real druvenke-batch: HEIF files that once
// took gigabytes or minutes, or the whole run with them, end within the helper's limits, as
// their photo's named failure (or converted, where libheif reads them well). Each case is a
// test of its own, which CTest gives a few seconds.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "tests/cli/batch_process.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/hostile_heif.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::TempFolder;

// The batch program and one helper at a time, each below half of 256 MB. Under the
// sanitizers, their own shadow memory and quarantine come on top.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kProcessBound = 256 * 1024;
#else
constexpr long kProcessBound = 128 * 1024;
#endif

std::string result(const TempFolder& folder, int n)
{
    return folder.file("Foto per Tarvoleni/") + std::to_string(n) + ".jpg";
}

struct Hostile {
    const char* name;
    std::function<test::Bytes()> make;
    // How its failure's text may start; none when it converts.
    std::vector<std::string> failures;
};

const std::string kOutOfMemory = formatErrorText("HEIF", "the photo needs more than ");

const Hostile kHostile[] = {
    {"second_meta", test::heifWithSecondMeta, {kOutOfMemory}},
    {"located_twice", test::heifLocatedTwice, {kOutOfMemory}},
    {"padded_canvas",
     [] { return test::heifWithPaddedCanvas(std::size_t{256} << 10); },
     {kOutOfMemory}},
    // Each level holds a picture: the memory limit or the stack's, whichever comes first.
    {"iden_chain",
     [] { return test::heifWithIdenChain(7000); },
     {kOutOfMemory, formatErrorText("HEIF", decoderStoppedText(SIGSEGV))}},
    // libheif reads the parameter sets again for every item, but for a hundred of them that
    // is well within the limits; the photo converts.
    {"shared_parameter_sets", [] { return test::heifWithSharedParameterSets(100, 60000); }, {}},
};

void PrintTo(const Hostile& hostile, std::ostream* out)
{
    *out << hostile.name;
}

class HostileHeif : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileHeif, EndsWithinTheHelpersLimitsNeverBySignal)
{
    const Hostile& hostile = GetParam();
    const std::string name = std::string(hostile.name) + ".heic";
    TempFolder folder;
    test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
    test::writeFileBytes(folder.file(name), hostile.make());

    const Outcome outcome = runBatch({folder.path(), "a.jpg", name});

    EXPECT_EQ(outcome.signal, 0);
    EXPECT_LT(outcome.peakKilobytes, kProcessBound);
    EXPECT_TRUE(std::filesystem::exists(result(folder, 1)));
    if (hostile.failures.empty()) {
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(std::filesystem::exists(result(folder, 2)));
        return;
    }
    EXPECT_EQ(outcome.exitCode, 1);
    const std::string heading = "druvenke-batch: photo 2 \"" + name + "\" failed:\n";
    EXPECT_TRUE(std::any_of(
        hostile.failures.begin(), hostile.failures.end(),
        [&](const std::string& failure) { return outcome.err.rfind(heading + failure, 0) == 0; }))
        << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(result(folder, 2)));
}

INSTANTIATE_TEST_SUITE_P(DecoderWall, HostileHeif, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace druvenke
