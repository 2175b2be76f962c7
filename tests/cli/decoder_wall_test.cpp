// The decoder wall seen from outside, through the real druvenke-batch: HEIF files that once
// took gigabytes or minutes, or the whole run with them, and TIFF and JPEG XL files declaring
// what a few bytes can, end within the helper's limits, as their photo's named failure (or
// converted, where the library reads them well); a decoder that
// crashes fails its photo and nothing more. Each case is a test of its own, which checks how
// the photo ended (its named failure, no signal, the memory taken), not how long it took.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "tests/cli/batch_process.h"
#include "tests/cli/crash_marker.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/hostile_heif.h"
#include "tests/support/hostile_tiff.h"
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
    const char* name;  // the photo's file name, less its extension
    const char* extension;
    std::function<test::Bytes()> make;
    // How its failure's text may start; none when it converts.
    std::vector<std::string> failures;
    bool mayConvert = false;  // with failures: converting, with a warning, will do too
};

const std::string kOutOfMemory = formatErrorText("HEIF", "the photo needs more than ");

const std::vector<std::string> kTiffFailures = {
    "TIFF error: ", dataTooShortText("TIFF"),
    formatErrorText("TIFF", "the photo needs more than ")};

const Hostile kHostile[] = {
    {"second_meta", ".heic", test::heifWithSecondMeta, {kOutOfMemory}},
    {"located_twice", ".heic", test::heifLocatedTwice, {kOutOfMemory}},
    {"padded_canvas",
     ".heic",
     [] { return test::heifWithPaddedCanvas(std::size_t{256} << 10); },
     {kOutOfMemory}},
    // Each level holds a picture: the memory limit or the stack's, whichever comes first (or,
    // in a sanitizer's slower build, the processor time's).
    {"iden_chain",
     ".heic",
     [] { return test::heifWithIdenChain(7000); },
     {kOutOfMemory, formatErrorText("HEIF", decoderStoppedText(SIGSEGV)),
      formatErrorText("HEIF", decoderTimeText(5))}},
    // libheif reads the parameter sets again for every item, but for a hundred of them that
    // is well within the limits; the photo converts.
    {"shared_parameter_sets",
     ".heic",
     [] { return test::heifWithSharedParameterSets(100, 60000); },
     {}},
    {"tiff_huge_picture", ".tif", test::tiffDeclaringHugePicture, kTiffFailures},
    {"tiff_strips_past_the_end", ".tif", test::tiffWithStripsPastTheEnd, kTiffFailures},
    {"tiff_countless_strips", ".tif", test::tiffDeclaringCountlessStrips, kTiffFailures, true},
    // Only the first page is read: a loop of pages is never followed.
    {"tiff_pages_in_a_loop", ".tif", test::tiffWithPagesInALoop, {}},
    // 1.4 megapixels from about 4 KB: within the limits, so it converts.
    {"tiff_deflate_bomb", ".tif", test::tiffDeflateBomb, {}},
    {"jxl_huge_canvas",
     ".jxl",
     test::jxlDeclaringHugeCanvas,
     {"JPEG XL error: ", dataTooShortText("JPEG XL")}},
};

void PrintTo(const Hostile& hostile, std::ostream* out)
{
    *out << hostile.name;
}

class HostilePhoto : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostilePhoto, EndsWithinTheHelpersLimitsNeverBySignal)
{
    const Hostile& hostile = GetParam();
    const std::string name = std::string(hostile.name) + hostile.extension;
    TempFolder folder;
    test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
    test::writeFileBytes(folder.file(name), hostile.make());

    const Outcome outcome = runBatch({folder.path(), "a.jpg", name});

    EXPECT_EQ(outcome.signal, 0);
    EXPECT_LT(outcome.peakKilobytes, kProcessBound);
    EXPECT_TRUE(std::filesystem::exists(result(folder, 1)));
    if (hostile.failures.empty() || (hostile.mayConvert && outcome.exitCode == 0)) {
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

INSTANTIATE_TEST_SUITE_P(DecoderWall, HostilePhoto, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                             return std::string(info.param.name);
                         });

// A folder of three PNG photos, the middle one holding a word for the tests' build of the
// helper, and druvenke-batch started with that helper.
class MisbehavingDecoder : public ::testing::Test {
protected:
    Batch start(const std::string& word)
    {
        const RgbPicture picture = test::photoLikePicture(64, 48);
        test::Bytes middle = test::encodeTestPng(picture);
        // After the PNG's end, where only the tests' helper looks.
        const std::string marker = test::kMisbehave + word;
        middle.insert(middle.end(), marker.begin(), marker.end());
        test::writeFileBytes(folder.file("a.png"), test::encodeTestPng(picture));
        test::writeFileBytes(folder.file("b.png"), middle);
        test::writeFileBytes(folder.file("c.png"), test::encodeTestPng(picture));
        return Batch({folder.path()}, -1,
                     {"env", "DRUVENKE_TEST_DECODER=" DRUVENKE_CRASHING_DECODER},
                     DRUVENKE_STOPPABLE_BATCH);
    }

    TempFolder folder;
};

// A crash, endless work or a way out of the sandbox, as a decoder's bug or an attacker's code
// would try: the run stops there as for any failed photo, naming it, with the photo before it
// converted. A file the helper tries to open is not there for it; it decodes on.
TEST_F(MisbehavingDecoder, FailsItsPhotoOnly)
{
    struct Case {
        const char* word;
        std::string text;  // "" when the run converts every photo
    };
    const Case cases[] = {
        {test::kCrash, formatErrorText("PNG", decoderStoppedText(SIGSEGV))},
        {test::kSpin, formatErrorText("PNG", decoderTimeText(5))},
        {test::kExec, formatErrorText("PNG", decoderStoppedText(SIGSYS))},
        {test::kSocket, formatErrorText("PNG", decoderStoppedText(SIGSYS))},
        {test::kOpen, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::filesystem::remove_all(folder.file("Foto per Tarvoleni"));

        const Outcome outcome = start(c.word).outcome();

        EXPECT_EQ(outcome.exitCode, c.text.empty() ? 0 : 1);
        EXPECT_EQ(outcome.err, c.text.empty() ? "" : photoFailed(2, "b.png", c.text));
        EXPECT_TRUE(std::filesystem::exists(result(folder, 1)));
        EXPECT_EQ(std::filesystem::exists(result(folder, 2)), c.text.empty());
        EXPECT_EQ(std::filesystem::exists(result(folder, 3)), c.text.empty());
    }
}

// The helper's process, a child of one of pid's threads; 0 until there is one.
pid_t helperOf(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        pid_t child = 0;
        if (children >> child)
            return child;
    }
    return 0;
}

// Running, that is, not gone and not a zombie waiting for a parent that never comes.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    return line.at(line.rfind(')') + 2) != 'Z';
}

// However the program ends, even killed outright, its helper ends with it, also one that
// waits for ever using no processor time.
TEST_F(MisbehavingDecoder, NeverOutlivesTheProgram)
{
    Batch batch = start(test::kSleep);
    pid_t helper = 0;
    while ((helper = helperOf(batch.pid())) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(running(helper));
    ::kill(batch.pid(), SIGKILL);
    EXPECT_EQ(batch.outcome().signal, SIGKILL);
    while (running(helper))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace druvenke
