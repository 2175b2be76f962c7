// End-to-end runs of the real druvenke-batch on temporary folders.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/conversion_error.h"
#include "conversion/fit_to_box.h"
#include "conversion/jpeg_decoder.h"
#include "conversion/photo_listing.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/hostile_jpeg.h"
#include "tests/support/jpeg_test_support.h"

extern char** environ;

namespace druvenke {
namespace {

using test::TempFolder;

const std::string kUsage =
    "usage: druvenke-batch [-q|--quiet] [-j N|--jobs N] [--] FOLDER [NAME...]\n";

struct Outcome {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;     // the signal that ended it, or 0
    long peakKilobytes = 0;
    std::string out;
    std::string err;
};

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    // A pty's master reports EIO once the child has closed its side.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// A running druvenke-batch whose stdout and stderr go to files of its own scratch folder,
// unless stderrFd is given, which then becomes the program's stderr.
class Batch {
public:
    explicit Batch(const std::vector<std::string>& args, int stderrFd = -1)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath().c_str(), O_WRONLY | O_CREAT, 0600);
        if (stderrFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, errPath().c_str(), O_WRONLY | O_CREAT,
                                             0600);
        std::vector<char*> argv{const_cast<char*>(DRUVENKE_BATCH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, DRUVENKE_BATCH, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    pid_t pid() const { return pid_; }

    // Waits for the program to end.
    Outcome outcome()
    {
        Outcome outcome;
        int status = 0;
        rusage usage {};
        if (pid_ > 0 && ::wait4(pid_, &status, 0, &usage) == pid_) {
            outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            outcome.peakKilobytes = usage.ru_maxrss;
        }
        const auto text = [](const std::string& path) {
            const std::vector<std::uint8_t> bytes = test::readFileBytes(path);
            return std::string(bytes.begin(), bytes.end());
        };
        outcome.out = text(outPath());
        outcome.err = text(errPath());
        return outcome;
    }

private:
    std::string outPath() const { return scratch_.file("out"); }
    std::string errPath() const { return scratch_.file("err"); }

    TempFolder scratch_;
    pid_t pid_ = -1;
};

Outcome runBatch(const std::vector<std::string>& args, int stderrFd = -1)
{
    return Batch(args, stderrFd).outcome();
}

std::pair<int, int> fitted(int w, int h)
{
    const BoxFit fit = FitToBox(w, h, 640, 480);
    return {fit.width, fit.height};
}

class DruvenkeBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeTestJpeg(folder.file("b.jpg"), 40, 30);
        test::writeTestJpeg(folder.file("a.JPG"), 30, 40);
        test::writeTestBmp(folder.file("c.bmp"), 50, 20);
        test::writeFileBytes(folder.file("d.png"), {'x'});
    }
    std::string result(int n) const
    {
        return folder.file("Foto per Tarvoleni/") + std::to_string(n) + ".jpg";
    }

    TempFolder folder;
};

TEST_F(DruvenkeBatch, WithoutNamesConvertsEveryListedPhotoInListOrder)
{
    const Outcome outcome = runBatch({folder.path()});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "Tarvoleni : \nKonverimi mbaroi per 3 fotografi.\n");
    EXPECT_EQ(outcome.err, "");  // stderr is no terminal: no progress bar
    EXPECT_EQ(test::jpegSize(result(1)), fitted(30, 40));
    EXPECT_EQ(test::jpegSize(result(2)), fitted(40, 30));
    EXPECT_EQ(test::jpegSize(result(3)), fitted(50, 20));
}

TEST_F(DruvenkeBatch, ConvertsTheNamedPhotosInTheOrderGiven)
{
    const Outcome outcome = runBatch({"--quiet", "--jobs", "2", folder.path(), "c.bmp", "b.jpg"});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "Tarvoleni : \nKonverimi mbaroi per 2 fotografi.\n");
    EXPECT_EQ(test::jpegSize(result(1)), fitted(50, 20));
    EXPECT_EQ(test::jpegSize(result(2)), fitted(40, 30));
    EXPECT_FALSE(std::filesystem::exists(result(3)));
}

TEST_F(DruvenkeBatch, ReportsFailuresAndBadUsageWithTheirExitCodes)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outStart;
        std::string err;
    };
    const Case cases[] = {
        {{""}, 1, "", "Zgjidh direktorine ...\n"},
        {{}, 2, "", "druvenke-batch: no FOLDER given\n" + kUsage},
        {{"--fast", folder.path()}, 2, "", "druvenke-batch: unknown option --fast\n" + kUsage},
        {{"--jobs", "0", folder.path()}, 2, "",
         "druvenke-batch: --jobs takes a number from 1 to 256, not \"0\"\n" + kUsage},
        {{"--jobs=257", folder.path()}, 2, "",
         "druvenke-batch: --jobs takes a number from 1 to 256, not \"257\"\n" + kUsage},
        {{"--jobs", "-3", folder.path()}, 2, "",
         "druvenke-batch: --jobs takes a number from 1 to 256, not \"-3\"\n" + kUsage},
        {{"--jobs"}, 2, "", "druvenke-batch: --jobs needs a number\n" + kUsage},
        {{"-x", folder.path()}, 2, "", "druvenke-batch: unknown option -x\n" + kUsage},
        {{folder.path(), "../b.jpg"}, 2, "",
         "druvenke-batch: not a bare file name: \"../b.jpg\"\n" + kUsage},
        {{"--help"}, 0, kUsage, ""},
        {{"-h"}, 0, kUsage, ""},
        {{"--version"}, 0, "druvenke-batch " DRUVENKE_VERSION "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = runBatch(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) {
            EXPECT_EQ(outcome.out, "");
        }
        EXPECT_EQ(outcome.err, c.err);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("Foto per Tarvoleni")));
}

TEST_F(DruvenkeBatch, ChecksEveryNameBeforeWritingAnything)
{
    ASSERT_EQ(::mkfifo(folder.file("pipe.jpg").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("gone.jpg", folder.file("dangling.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("b.jpg", folder.file("link.jpg").c_str()), 0);
    std::filesystem::create_directory(folder.file("album.jpg"));
    struct Case {
        std::vector<std::string> names;
        std::string err;
    };
    const auto noSuchFile = [&](const std::string& name) {
        return "Cannot open file \"" + folder.file(name) + "\". No such file or directory.\n";
    };
    const Case cases[] = {
        {{"b.jpg", "a.JPG", "zz.jpg"}, "druvenke-batch: photo 3 \"zz.jpg\" failed:\n" + noSuchFile("zz.jpg")},
        {{"gone.jpg", "b.jpg"}, "druvenke-batch: photo 1 \"gone.jpg\" failed:\n" + noSuchFile("gone.jpg")},
        {{"b.jpg", "dangling.jpg"},
         "druvenke-batch: photo 2 \"dangling.jpg\" failed:\n" + noSuchFile("dangling.jpg")},
        {{"b.jpg", "album.jpg"}, "druvenke-batch: photo 2 \"album.jpg\" failed:\n" +
                                     cannotOpenText(folder.file("album.jpg"), EISDIR) + ".\n"},
        // Checked without opening it, so the check cannot hang on it either.
        {{"b.jpg", "pipe.jpg"},
         "druvenke-batch: photo 2 \"pipe.jpg\" failed:\n" +
             cannotOpenText(folder.file("pipe.jpg"), text::kNotRegularFile) + ".\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.names));
        std::vector<std::string> args{"--jobs", "1", folder.path()};
        args.insert(args.end(), c.names.begin(), c.names.end());
        const Outcome outcome = runBatch(args);

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        // Not even the output folder.
        EXPECT_FALSE(std::filesystem::exists(folder.file("Foto per Tarvoleni")));
    }
    // A link to a photo is a photo.
    const Outcome linked = runBatch({folder.path(), "link.jpg"});
    EXPECT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_EQ(test::jpegSize(result(1)), fitted(40, 30));
}

TEST_F(DruvenkeBatch, AFailingFolderIsNamedOnTheLineBeforeTheError)
{
    const std::string file = folder.file("b.jpg");
    struct Case {
        std::vector<std::string> args;
        std::string folderLine;  // names the folder as given, or the output folder
        std::string error;       // "" where only the folder line is the point
    };
    std::vector<Case> cases = {
        {{folder.file("gone")}, folder.file("gone"), "File not found.\n"},
        {{folder.file("gone"), "b.jpg"}, folder.file("gone"), "File not found.\n"},
        {{"--", file}, file, "Invalid filename.\n"},
        {{folder.file("ctl\x1b[2J")}, folder.file("ctl\\x1B[2J"), "File not found.\n"},
    };
    // Permissions do not bind root.
    TempFolder locked;
    if (::geteuid() != 0) {
        cases.push_back({{locked.path()}, locked.path(), "File access denied.\n"});
        ::chmod(locked.path().c_str(), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = runBatch(c.args);

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "druvenke-batch: folder \"" + c.folderLine + "\":\n" + c.error);
    }
}

TEST_F(DruvenkeBatch, AnOutputFolderThatCannotBeMadeOrUsedIsNamed)
{
    const std::string output = folder.file("Foto per Tarvoleni");
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "linked back to the photo folder" : "a file of that name");
        if (loop)
            ASSERT_EQ(::symlink(".", output.c_str()), 0);
        else
            test::writeFileBytes(output, {'x'});

        const Outcome outcome = runBatch({folder.path(), "b.jpg"});

        EXPECT_EQ(outcome.exitCode, 1);
        const std::string line = "druvenke-batch: folder \"" + output + "/\":\n";
        EXPECT_EQ(outcome.err.substr(0, line.size()), line) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(folder.file("1.jpg")));
        std::filesystem::remove(output);
    }
}

TEST_F(DruvenkeBatch, DrawsTheProgressBarOnlyOnATerminalAndNotWhenQuiet)
{
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "--quiet" : "default");
        int master = -1;
        int slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        std::vector<std::string> args{folder.path(), "b.jpg", "a.JPG"};
        if (quiet)
            args.insert(args.begin(), "--quiet");

        const Outcome outcome = runBatch(args, slave);
        ::close(slave);
        const std::string terminal = readAll(master);
        ::close(master);

        EXPECT_EQ(outcome.exitCode, 0);
        if (quiet) {
            EXPECT_EQ(terminal, "");
        } else {
            EXPECT_NE(terminal.find("] 2/2 100%"), std::string::npos) << terminal;
        }
    }
}

// The two lines of a failing photo, as druvenke-batch prints them.
std::string photoFailed(int n, const std::string& name, const std::string& text)
{
    return "druvenke-batch: photo " + std::to_string(n) + " \"" + name + "\" failed:\n" + text +
           ".\n";
}

TEST_F(DruvenkeBatch, HostileSourcesFailAtOnceWithLittleMemory)
{
    ASSERT_EQ(::mkfifo(folder.file("pipe.jpg").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.file("zero.jpg").c_str()), 0);
    std::filesystem::create_directory(folder.file("folder.jpg"));
    // 4 GiB that take no room on disk.
    test::writeFileBytes(folder.file("sparse.jpg"), test::encodeTestJpeg(test::photoLikePicture(8, 8)));
    std::filesystem::resize_file(folder.file("sparse.jpg"), std::uintmax_t{4} << 30);
    test::writeFileBytes(folder.file("huge.jpg"), test::hugeProgressiveJpeg(16384, 16384, true));
    test::writeFileBytes(folder.file("scans.jpg"), test::manyScansJpeg(10000));
    const std::string budget = memoryBudgetText(kMemoryBudget);
    struct Case {
        const char* name;
        std::string text;
        bool upFront;  // refused before anything is written, by the check of the names
    };
    const Case cases[] = {
        {"pipe.jpg", cannotOpenText(folder.file("pipe.jpg"), text::kNotRegularFile), true},
        {"zero.jpg", cannotOpenText(folder.file("zero.jpg"), text::kNotRegularFile), true},
        {"folder.jpg", cannotOpenText(folder.file("folder.jpg"), EISDIR), true},
        {"sparse.jpg", budget, false},
        {"huge.jpg", budget, false},
        {"scans.jpg", scanLimitText(DecodingLimits{}.scanLimit), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runBatch({folder.path(), "b.jpg", c.name});

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, photoFailed(2, c.name, c.text));
        // Far below what any of them would take unchecked (1.5 GiB and more).
        EXPECT_LT(outcome.peakKilobytes, 256 * 1024);
        EXPECT_EQ(std::filesystem::exists(result(1)), !c.upFront);
        EXPECT_FALSE(std::filesystem::exists(result(2)));
        std::filesystem::remove_all(folder.file("Foto per Tarvoleni"));
    }
}

TEST_F(DruvenkeBatch, ADamagedPhotoConvertsWithAWarningNamingIt)
{
    std::vector<std::uint8_t> cut = test::encodeTestJpeg(test::photoLikePicture(64, 48));
    cut.resize(cut.size() / 2);
    test::writeFileBytes(folder.file("cut.jpg"), cut);

    const Outcome outcome = runBatch({folder.path(), "b.jpg", "cut.jpg"});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err,
              "druvenke-batch: warning: photo 2 \"cut.jpg\": Premature end of JPEG file\n");
    EXPECT_EQ(outcome.out, "Tarvoleni : \nKonverimi mbaroi per 2 fotografi.\n");
    EXPECT_EQ(test::jpegSize(result(2)), fitted(64, 48));
}

TEST_F(DruvenkeBatch, ControlCharactersInNamesComeOutEscaped)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"red\x1b[31m.jpg", "red\\x1B[31m.jpg"},
        {"title\x1b]0;owned\x07.jpg", "title\\x1B]0;owned\\x07.jpg"},
        {"line\nbreak.jpg", "line\\x0Abreak.jpg"},
        {"c1\xc2\x9b" "2J.jpg", "c1\\xC2\\x9B2J.jpg"},         // CSI as a C1 control
        {"latin1\x9b" "2J.jpg", "latin1\\x9B2J.jpg"},          // CSI in an 8-bit terminal
        {"Pamje nga Shkodër.jpg", "Pamje nga Shkodër.jpg"},  // letters stay as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        test::writeFileBytes(folder.file(c.name), std::vector<std::uint8_t>(50, 'x'));

        const Outcome outcome = runBatch({folder.path(), c.name});

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, photoFailed(1, c.shown, "JPEG error #53"));
        ::unlink(folder.file(c.name).c_str());
    }
    const Outcome missing = runBatch({folder.path(), "gone\x1b[2J.jpg"});
    EXPECT_EQ(missing.err, photoFailed(1, "gone\\x1B[2J.jpg",
                                       "Cannot open file \"" + folder.file("gone\\x1B[2J.jpg") +
                                           "\". No such file or directory"));
}

// Names in folder that a later run or the user would find: everything but the photos given.
std::vector<std::string> leftBehind(const std::string& folder, const std::vector<std::string>& photos)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(photos.begin(), photos.end(), name) == photos.end())
            names.push_back(name);
    }
    return names;
}

TEST_F(DruvenkeBatch, AnInterruptedRunRemovesWhatItHadInFlightAndEndsWithTheSignal)
{
    // A large bitmap keeps its intermediate in flight long enough to be caught; a large photo
    // after it keeps the run going once the bitmap's result is written, when it runs on one
    // thread (on several, that photo is converted meanwhile).
    test::writeTestBmp(folder.file("big.bmp"), 3000, 2000);
    test::writeTestJpeg(folder.file("big.jpg"), 4000, 3000);
    const std::string output = folder.file("Foto per Tarvoleni");
    struct Case {
        int signal;
        std::string watched;  // where the first hidden temporary marks the moment to stop it
        const char* jobs;
    };
    const Case cases[] = {
        {SIGTERM, folder.path(), "2"},  // the intermediate is being written
        {SIGINT, output, "1"},          // the bitmap's result is being written
        {SIGHUP, folder.path(), "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        std::filesystem::create_directory(output);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(::inotify_add_watch(watch, c.watched.c_str(), IN_CREATE), 0);

        Batch batch({"--jobs", c.jobs, folder.path(), "big.bmp", "big.jpg"});
        bool caught = false;
        char events[4096];
        pollfd ready{watch, POLLIN, 0};
        while (!caught && ::poll(&ready, 1, 60000) == 1) {
            const ssize_t got = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                caught = caught || (event->len > 0 && event->name[0] == '.');
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        ::kill(batch.pid(), c.signal);
        const Outcome outcome = batch.outcome();

        ASSERT_TRUE(caught);
        EXPECT_EQ(outcome.signal, c.signal);
        EXPECT_EQ(leftBehind(folder.path(), {"a.JPG", "b.jpg", "c.bmp", "d.png", "big.bmp",
                                             "big.jpg", "Foto per Tarvoleni"}),
                  std::vector<std::string>{});
        EXPECT_EQ(listPhotos(folder.path()),
                  (std::vector<std::string>{"a.JPG", "b.jpg", "big.bmp", "big.jpg", "c.bmp"}));
        // Only a whole first result may stay: the bitmap's, when it was placed in time.
        const std::vector<std::string> results = leftBehind(output, {});
        EXPECT_LE(results.size(), 1u);
        if (!results.empty()) {
            EXPECT_EQ(results[0], "1.jpg");
            EXPECT_EQ(test::markerSequence(test::readFileBytes(result(1))).back(), 0xD9);
        }
        std::filesystem::remove_all(output);
    }
}

}  // namespace
}  // namespace druvenke
