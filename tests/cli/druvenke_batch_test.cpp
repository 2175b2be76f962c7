// End-to-end runs of the real druvenke-batch on temporary folders.
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/fit_to_box.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"

extern char** environ;

namespace druvenke {
namespace {

using test::TempFolder;

const std::string kUsage = "usage: druvenke-batch [--quiet] [--jobs N] FOLDER [NAME...]\n";

struct Outcome {
    int exitCode = -1;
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

// Runs the program with args; stdout and stderr are captured in files of scratch, unless
// stderrFd is given, which then becomes the program's stderr.
Outcome runBatch(const std::vector<std::string>& args, int stderrFd = -1)
{
    TempFolder scratch;
    const std::string outPath = scratch.file("out");
    const std::string errPath = scratch.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<char*> argv{const_cast<char*>(DRUVENKE_BATCH)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, DRUVENKE_BATCH, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    const auto text = [](const std::string& path) {
        const std::vector<std::uint8_t> bytes = test::readFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    };
    outcome.out = text(outPath);
    outcome.err = text(errPath);
    return outcome;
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
        {{folder.path(), "b.jpg", "zz.jpg"}, 1, "",
         "Cannot open file \"" + folder.file("zz.jpg") + "\". No such file or directory.\n"},
        {{folder.file("gone")}, 1, "", "File not found.\n"},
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
        {{folder.path(), "../b.jpg"}, 2, "",
         "druvenke-batch: not a bare file name: \"../b.jpg\"\n" + kUsage},
        {{"--help"}, 0, kUsage, ""},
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
    // The failing run kept the photo before the missing one.
    EXPECT_TRUE(std::filesystem::exists(result(1)));
    EXPECT_FALSE(std::filesystem::exists(result(2)));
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

}  // namespace
}  // namespace druvenke
