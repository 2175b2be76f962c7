// A decoder taken over, as an exploit of its library would take it, seen through the real
// druvenke-batch: the tests' hostile helper (hostile_decoder_main.cpp) runs the attack a PNG
// asks for inside the decoder process, sandbox on, and the wall must hold. Whatever the attack
// does, its photo fails with its name or converts, the ordinary photos after it convert as
// they would without it, the program's own memory stays small, and what the attack reports
// having taken or seen stays within the helper's limits and outside the program's secrets.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "tests/cli/attack_chunk.h"
#include "tests/cli/stopped_batch.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::TempFolder;
namespace attack = test::attack;

// The program's own peak, which a 640 x 480 result and its helpers' answers keep far below;
// under the sanitizers, their shadow memory and quarantine come on top.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kOwnPeakBound = 200 * 1024;
#else
constexpr long kOwnPeakBound = 100 * 1024;
#endif
// What the program may map beyond a run of ordinary photos: many times the answers a 640 x 480
// result needs.
constexpr long kMoreMappedBound = 64 * 1024;
// Twice what opening a PNG of a few hundred bytes is given.
constexpr long kHelperLimitMiB = 256;
// At most so many threads a photo's process.
constexpr long kThreadBound = 256;

void putBigEndian32(test::Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// png with a chunk of type and text right after its header chunk.
test::Bytes withChunk(const test::Bytes& png, const char* type, const std::string& text)
{
    constexpr std::size_t kAfterHeader = 8 + 25;
    test::Bytes chunk;
    putBigEndian32(chunk, static_cast<std::uint32_t>(text.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), text.begin(), text.end());
    putBigEndian32(chunk, static_cast<std::uint32_t>(
                              crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
    test::Bytes result = png;
    result.insert(result.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return result;
}

RgbPicture redPicture(int width, int height)
{
    RgbPicture picture(width, height);
    for (std::size_t at = 0; at < picture.pixels.size(); at += 3)
        picture.pixels[at] = 255;
    return picture;
}

// The number after prefix in text, or -1.
long numberAfter(const std::string& text, const std::string& prefix)
{
    const std::size_t at = text.find(prefix);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + prefix.size());
}

bool userNamespacesAllowed()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The processes descended from pid, through its threads' children.
std::vector<pid_t> descendantsOf(pid_t pid)
{
    std::vector<pid_t> found;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) {
            found.push_back(child);
            const std::vector<pid_t> below = descendantsOf(child);
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

// Not gone and not a zombie.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    return line.at(line.rfind(')') + 2) != 'Z';
}

void killDescendants(pid_t pid)
{
    const std::vector<pid_t> descendants = descendantsOf(pid);
    ASSERT_FALSE(descendants.empty()) << "no decoder helper to kill";
    for (const pid_t descendant : descendants)
        ::kill(descendant, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::any_of(descendants.begin(), descendants.end(), running)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "a killed helper goes on";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The program's own peaks converting two ordinary PNGs, for comparison.
MemoryPeaks peaksOfOrdinaryPhotos()
{
    TempFolder folder;
    for (const char* name : {"a.png", "b.png"})
        test::writeFileBytes(folder.file(name), test::encodeTestPng(redPicture(64, 48)));
    StoppedRun run;
    run.args = {"-j", "1", folder.path()};
    run.environment = {"DRUVENKE_TEST_DECODER=" DRUVENKE_HOSTILE_DECODER};
    run.stopAfter = 2;
    MemoryPeaks peaks;
    runStopped(run, [&](pid_t batch) { peaks = ownMemoryPeaks(batch); });
    return peaks;
}

// How the fixture converts its folder, always on one job with the hostile helper.
struct Conversion {
    std::vector<std::string> environment;  // ahead of this process's own
    std::string workingFolder;
    bool keepGoing = true;
    int stopAfter = 0;  // the last photo, to read the program's own peak, unless given
    std::function<void(pid_t)> whileStopped;
};

// A folder of small red PNGs named a.png, b.png, ..., some carrying an attack, converted by
// druvenke-batch with the hostile helper.
class TakenOverDecoder : public ::testing::Test {
protected:
    // The next photo: ordinary, or asking for attack.
    void addPhoto(const std::string& attack = "")
    {
        const test::Bytes png = test::encodeTestPng(redPicture(64, 48));
        names_.push_back(std::string(1, static_cast<char>('a' + attacks_.size())) + ".png");
        attacks_.push_back(attack);
        test::writeFileBytes(folder.file(names_.back()),
                             attack.empty() ? png : withChunk(png, test::kAttackChunk, attack));
    }

    void run(Conversion how = {})
    {
        ASSERT_TRUE(attacks_.back().empty()) << "the program stops after an ordinary photo";
        StoppedRun stopped;
        stopped.args = {"-j", "1"};
        if (how.keepGoing)
            stopped.args.emplace_back("-k");
        stopped.args.push_back(folder.path());
        stopped.environment = how.environment;
        stopped.environment.emplace_back("DRUVENKE_TEST_DECODER=" DRUVENKE_HOSTILE_DECODER);
        stopped.workingFolder = how.workingFolder;
        stopped.stopAfter = how.stopAfter > 0 ? how.stopAfter : static_cast<int>(names_.size());
        peaks_ = MemoryPeaks();
        outcome_ = runStopped(stopped, [&](pid_t batch) {
            peaks_ = ownMemoryPeaks(batch);
            if (how.whileStopped)
                how.whileStopped(batch);
        });
        EXPECT_EQ(outcome_.signal, 0);
        EXPECT_NE(peaks_.resident, -1)
            << "it never stopped after photo " << stopped.stopAfter << "\n"
            << outcome_.err;
    }

    // Photo n's failure as the program names it, without its full stop; "" when it converted.
    std::string failureOf(int n) const
    {
        const std::string& name = names_.at(static_cast<std::size_t>(n - 1));
        const std::string heading =
            "druvenke-batch: photo " + std::to_string(n) + " \"" + name + "\" failed:\n";
        const std::size_t at = outcome_.err.find(heading);
        if (at == std::string::npos)
            return "";
        const std::size_t start = at + heading.size();
        std::string text = outcome_.err.substr(start, outcome_.err.find('\n', start) - start);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }

    // Each ordinary photo converted red under the number it takes after the failed ones, and
    // no result beyond.
    void expectOrdinaryPhotosRed() const
    {
        int result = 0;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            SCOPED_TRACE(names_[i]);
            const bool ordinary = attacks_[i].empty();
            if (ordinary) {
                EXPECT_EQ(failureOf(static_cast<int>(i + 1)), "");
            } else if (!failureOf(static_cast<int>(i + 1)).empty()) {
                continue;
            }
            const std::string path = resultPath(++result);
            ASSERT_TRUE(std::filesystem::exists(path)) << outcome_.err;
            const RgbPicture decoded = test::decodeTestJpeg(test::readFileBytes(path));
            if (ordinary) {
                EXPECT_LE(test::maxDifference(decoded, redPicture(decoded.width, decoded.height)),
                          16);
            }
        }
        EXPECT_FALSE(std::filesystem::exists(resultPath(result + 1)));
    }

    std::string resultPath(int n) const
    {
        return folder.file("Foto per Tarvoleni/") + std::to_string(n) + ".jpg";
    }

    TempFolder folder;
    std::vector<std::string> names_;
    std::vector<std::string> attacks_;
    test::Outcome outcome_;
    MemoryPeaks peaks_;
};

std::string request(const char* word, const std::string& argument = "")
{
    return argument.empty() ? std::string(word) : std::string(word) + " " + argument;
}

// Shared memory is memory: neither anonymous nor through a memfd of its own may a photo of a
// few hundred bytes take more than its limits give it.
TEST_F(TakenOverDecoder, SharedMemoryCountsAgainstItsLimit)
{
    addPhoto();
    addPhoto(request(attack::kSharedAnonymous));
    addPhoto(request(attack::kSharedMemfd));
    addPhoto();

    run();

    for (const int n : {2, 3}) {
        const std::string failure = failureOf(n);
        EXPECT_EQ(failure.rfind("PNG error: ", 0), 0u) << outcome_.err;
        EXPECT_LE(numberAfter(failure, "held "), kHelperLimitMiB) << failure;
    }
    expectOrdinaryPhotosRed();
}

// With every signal blocked and its limit raised as far as it can, endless work still ends
// at the processor-time limit, long before the wall clock's.
TEST_F(TakenOverDecoder, BlockedSignalsDoNotOutlastTheProcessorLimit)
{
    addPhoto();
    addPhoto(request(attack::kUnstoppableSpin));
    addPhoto();

    run();

    EXPECT_EQ(failureOf(2), formatErrorText("PNG", decoderTimeText(5))) << outcome_.err;
    expectOrdinaryPhotosRed();
}

// A picture far beyond what a file of a few hundred bytes can hold, and the memory to decode
// it, are the helper's word: the program sizes nothing of its own by them, neither what it
// holds nor the shared memory it maps for the answer.
TEST_F(TakenOverDecoder, ItsClaimsSizeNothingInTheProgram)
{
    const MemoryPeaks ordinary = peaksOfOrdinaryPhotos();
    addPhoto();
    addPhoto(request(attack::kClaims, "65535 65535 943718400"));
    addPhoto(request(attack::kClaims, "65535 1 1152921504606846976"));
    addPhoto();

    run();

    EXPECT_LT(peaks_.resident, kOwnPeakBound);
    EXPECT_NE(ordinary.mapped, -1);
    EXPECT_LT(peaks_.mapped - ordinary.mapped, kMoreMappedBound);
    expectOrdinaryPhotosRed();
}

// A photo's decoding leaves nothing behind for the next one: a decoder that turns every later
// photo black, and copies it, meets no later photo.
TEST_F(TakenOverDecoder, NothingOfAPhotoReachesTheNext)
{
    addPhoto(request(attack::kPoison));
    addPhoto();
    addPhoto();

    run();

    EXPECT_EQ(outcome_.exitCode, 0);
    EXPECT_EQ(outcome_.err, "");
    expectOrdinaryPhotosRed();
}

// Where the system gives it a root of its own, the decoder cannot even tell which files exist.
TEST_F(TakenOverDecoder, SeesNoPathOfTheSystem)
{
    if (!userNamespacesAllowed())
        GTEST_SKIP() << "this system allows no user namespaces, so the helper sees its paths";
    TempFolder elsewhere;
    test::writeFileBytes(elsewhere.file("marker"), {1});
    addPhoto();
    addPhoto(request(attack::kStat, elsewhere.file("marker") + "\n/etc/passwd"));
    addPhoto();

    run();

    const std::string failure = failureOf(2);
    EXPECT_EQ(failure.rfind("PNG error: ", 0), 0u) << outcome_.err;
    EXPECT_EQ(failure.find("exists"), std::string::npos) << failure;
    expectOrdinaryPhotosRed();
}

// The decoder gets nothing the program was given: not its environment, not its working
// folder (it starts in "/"), and no capabilities even when the program runs as root.
TEST_F(TakenOverDecoder, StartsWithNothingOfTheProgramsOwn)
{
    const std::string secret = "s3cr3t-value";
    TempFolder working;
    test::writeFileBytes(working.file("marker"), {1});
    addPhoto();
    addPhoto(request(attack::kEnvironment));
    addPhoto(request(attack::kWorkingFolder, "marker"));
    addPhoto(request(attack::kCapabilities));
    addPhoto();

    Conversion how;
    // First, so that no cut of a long report could hide it.
    how.environment = {"DRUVENKE_TEST_SECRET=" + secret};
    how.workingFolder = working.path();
    run(how);

    EXPECT_EQ(failureOf(2).rfind("PNG error: environment:", 0), 0u) << outcome_.err;
    EXPECT_EQ(outcome_.err.find(secret), std::string::npos) << outcome_.err;
    EXPECT_EQ(outcome_.out.find(secret), std::string::npos) << outcome_.out;
    const std::string folderReport = failureOf(3);
    const std::string prefix = "PNG error: working folder ";
    ASSERT_EQ(folderReport.rfind(prefix, 0), 0u) << outcome_.err;
    const std::string where =
        folderReport.substr(prefix.size(), folderReport.find(';') - prefix.size());
    EXPECT_TRUE(where == "/" || where.rfind("not known", 0) == 0) << folderReport;
    EXPECT_EQ(folderReport.find("marker exists"), std::string::npos) << folderReport;
    // Only reading them, capget is no call to refuse: a refusal would hide what is held.
    EXPECT_EQ(failureOf(4), "PNG error: effective capabilities 0x0");
    expectOrdinaryPhotosRed();
}

TEST_F(TakenOverDecoder, StartsAFewThreadsAtMost)
{
    addPhoto();
    addPhoto(request(attack::kThreads));
    addPhoto();

    run();

    const std::string failure = failureOf(2);
    EXPECT_EQ(failure.rfind("PNG error: ", 0), 0u) << outcome_.err;
    EXPECT_LE(numberAfter(failure, "started "), kThreadBound) << failure;
    expectOrdinaryPhotosRed();
}

// Every process under the program killed while it waits between photos 3 and 4: the next
// photo gets a fresh helper and converts, with --keep-going or without.
TEST_F(TakenOverDecoder, AHelperKilledWhileIdleCostsNothing)
{
    for (int i = 0; i < 12; ++i)
        addPhoto();
    for (const bool keepGoing : {true, false}) {
        SCOPED_TRACE(keepGoing ? "keep going" : "stop at a failure");
        std::filesystem::remove_all(folder.file("Foto per Tarvoleni"));
        Conversion how;
        how.keepGoing = keepGoing;
        how.stopAfter = 3;
        how.whileStopped = killDescendants;

        run(how);

        EXPECT_EQ(outcome_.exitCode, 0);
        EXPECT_EQ(outcome_.err, "");
        expectOrdinaryPhotosRed();
    }
}

}  // namespace
}  // namespace druvenke
