// End-to-end runs of the real druvenke-batch attacked as a hostile tester would: signals,
// kills, power cuts (seen through the system calls), a second run at once, linked output
// folders and output that cannot be written.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/files/output_folder_lock.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_listing.h"
#include "conversion/run/photo_pipeline.h"
#include "tests/cli/batch_process.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::TempFolder;

const std::string kOutputName = "Foto per Tarvoleni";

// Names in folder, sorted, but those given.
std::vector<std::string> namesBut(const std::string& folder, const std::vector<std::string>& known)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every name in folder is n.jpg of a whole JPEG (it ends in EOI), n from 1 on without a gap.
void expectOnlyWholeResults(const std::string& folder)
{
    const std::vector<std::string> names = namesBut(folder, {});
    for (std::size_t n = 1; n <= names.size(); ++n) {
        const std::string path = folder + "/" + std::to_string(n) + ".jpg";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(test::markerSequence(test::readFileBytes(path)).back(), 0xD9) << path;
    }
}

// Waits until a file called name is placed in folder (renamed or linked in).
class PlacedWatch {
public:
    PlacedWatch(const std::string& folder, std::string name)
        : fd_(::inotify_init1(IN_CLOEXEC)), name_(std::move(name))
    {
        std::filesystem::create_directories(folder);
        ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CREATE);
    }
    ~PlacedWatch() { ::close(fd_); }

    bool wait()
    {
        alignas(inotify_event) char events[4096];
        pollfd ready{fd_, POLLIN, 0};
        while (::poll(&ready, 1, 60000) == 1) {
            const ssize_t got = ::read(fd_, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && name_ == event->name)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd_;
    std::string name_;
};

class NothingLost : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // SIGQUIT would otherwise leave a core file.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }

    void SetUp() override
    {
        test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
        test::writeTestBmp(folder.file("b.bmp"), 50, 20);
    }

    // A folder whose first photo is done at once and whose later ones take a while, so that
    // a run can be caught in the middle: once 1.jpg is placed, the others are in flight.
    void addSlowPhotos()
    {
        test::writeTestBmp(folder.file("c.bmp"), 3000, 2000);
        test::writeTestJpeg(folder.file("d.jpg"), 4000, 3000);
        test::writeTestJpeg(folder.file("e.jpg"), 4000, 3000);
    }

    std::string output() const { return folder.file(kOutputName); }
    std::string result(int n) const { return output() + "/" + std::to_string(n) + ".jpg"; }

    TempFolder folder;
};

// Case 3: every signal that would end the run.
TEST_F(NothingLost, EverySignalThatEndsARunCleansUpAndEndsWithThatSignal)
{
    addSlowPhotos();
    const std::vector<std::string> photos = listPhotos(folder.path());
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF}) {
        SCOPED_TRACE(strsignal(signal));
        for (const char* jobs : {"1", "2"}) {
            SCOPED_TRACE(jobs);
            PlacedWatch first(output(), "1.jpg");
            Batch batch({"--jobs", jobs, folder.path()});
            ASSERT_TRUE(first.wait());
            ::kill(batch.pid(), signal);
            const Outcome outcome = batch.outcome();

            EXPECT_EQ(outcome.signal, signal);
            EXPECT_EQ(listPhotos(folder.path()), photos);
            EXPECT_EQ(namesBut(folder.path(), photos), std::vector<std::string>{kOutputName});
            expectOnlyWholeResults(output());
            std::filesystem::remove_all(output());
        }
    }
}

// Case 3: a closed pipe and a file-size limit are ordinary failures.
TEST_F(NothingLost, AClosedPipeAndAFileSizeLimitFailLikeAnyWrite)
{
    const std::vector<std::string> photos = listPhotos(folder.path());
    struct Case {
        const char* what;
        std::vector<std::string> wrapper;
        std::string err;
    };
    const Case cases[] = {
        // The reader is gone before the completion message comes: the results are whole.
        {"closed pipe",
         {"bash", "-c", "\"$0\" \"$@\" | :; exit ${PIPESTATUS[0]}"},
         "Cannot write to standard output. Broken pipe.\n"},
        // The limit counts the memory the decoder helper answers in as well: one page for
        // the fixture's small first photo, whose result alone passes it.
        {"file-size limit",
         {"bash", "-c", "ulimit -f 4; exec \"$0\" \"$@\""},
         "druvenke-batch: photo 1 \"a.jpg\" failed:\nFile too large.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Batch({folder.path()}, -1, c.wrapper).outcome();

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(namesBut(folder.path(), photos), std::vector<std::string>{kOutputName});
        EXPECT_EQ(namesBut(output(), {"1.jpg", "2.jpg"}), std::vector<std::string>{});
        expectOnlyWholeResults(output());
        std::filesystem::remove_all(output());
    }
}

// A thread the system will not give: under these limits every worker would need a 1 GiB
// stack in a 768 MiB address space. The run fails, naming why, with nothing written, instead
// of aborting; on one job it converts, so the limits leave the rest of the program room.
TEST_F(NothingLost, AThreadThatCannotStartFailsTheRunNamingWhy)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves far more address space than the limit";
#endif
    if (workersForJobs(2) == 0)
        GTEST_SKIP() << "on one core a run starts no thread";
    const std::vector<std::string> limits{
        "bash", "-c", "ulimit -s 1048576 && ulimit -v 786432 && exec \"$0\" \"$@\""};
    struct Case {
        const char* jobs;
        int exitCode;
        std::string err;
        std::size_t results;
    };
    const Case cases[] = {
        {"2", 1, threadStartText(EAGAIN) + ".\n", 0},
        {"1", 0, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobs);
        const Outcome outcome = Batch({"--jobs", c.jobs, folder.path()}, -1, limits).outcome();

        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(namesBut(output(), {}).size(), c.results);
        std::filesystem::remove_all(output());
    }
}

// Case 4: after SIGKILL nothing of the run is listed, and the next run cleans up after it.
TEST_F(NothingLost, AfterAKillTheNextRunConvertsExactlyThePhotosAndRemovesStaleTemporaries)
{
    addSlowPhotos();
    const std::vector<std::string> photos = listPhotos(folder.path());
    {
        PlacedWatch first(output(), "1.jpg");
        Batch batch({folder.path()});
        ASSERT_TRUE(first.wait());
        ::kill(batch.pid(), SIGKILL);
        EXPECT_EQ(batch.outcome().signal, SIGKILL);
    }
    EXPECT_EQ(listPhotos(folder.path()), photos);
    EXPECT_EQ(namesBut(folder.path(), photos), std::vector<std::string>{kOutputName});

    // Hidden temporaries as a run killed on a file system without unnamed files leaves them,
    // one of a process that is still alive, and a hidden file of the user's.
    pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string stale = "." + std::string("3.jpg.") + std::to_string(dead) + "-7";
    const std::string alive = ".4.jpg." + std::to_string(::getpid()) + "-0";
    for (const std::string& name : {stale, alive, std::string(".keep.jpg.12-x")})
        test::writeFileBytes(output() + "/" + name, {'x'});

    const Outcome outcome = runBatch({folder.path()});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "Konverimi mbaroi per 5 fotografi.\n");
    EXPECT_EQ(namesBut(output(), {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}),
              (std::vector<std::string>{".4.jpg." + std::to_string(::getpid()) + "-0",
                                        ".keep.jpg.12-x"}));
}

// What druvenke-batch prints when folder fails with text.
std::string folderFailed(const std::string& folder, const std::string& text)
{
    return "druvenke-batch: folder \"" + folder + "\":\n" + errorBoxText(text) + "\n";
}

// Case 5: one run per output folder, in either program.
TEST_F(NothingLost, ASecondRunOnTheSameOutputFolderFailsAtOnceNamingIt)
{
    std::filesystem::create_directory(output());
    const std::string outputPath = output() + "/";
    {
        const OutputFolderLock otherRun(outputPath);
        const Outcome outcome = runBatch({folder.path()});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, folderFailed(outputPath, anotherRunText(outputPath)));
        EXPECT_EQ(namesBut(output(), {}), std::vector<std::string>{});
    }
    // Two runs started together: each either converts everything or is refused; the
    // results are never mixed.
    addSlowPhotos();
    TempFolder alone;
    for (const std::string& name : listPhotos(folder.path()))
        std::filesystem::copy_file(folder.file(name), alone.file(name));
    ASSERT_EQ(runBatch({alone.path()}).exitCode, 0);
    Batch first({folder.path()});
    Batch second({"--jobs", "1", folder.path()});
    const Outcome outcomes[] = {first.outcome(), second.outcome()};
    for (const Outcome& outcome : outcomes) {
        if (outcome.exitCode != 0) {
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(outcome.err, folderFailed(outputPath, anotherRunText(outputPath)));
        }
    }
    EXPECT_TRUE(outcomes[0].exitCode == 0 || outcomes[1].exitCode == 0);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(test::readFileBytes(result(n)),
                  test::readFileBytes(alone.file(kOutputName + "/" + std::to_string(n) + ".jpg")))
            << n;
    }
}

// Runs druvenke-batch with args, stopped after photo `after` (the tests' own build), does
// change while it stands still, and lets it go on.
Outcome runChangedAfterPhoto(const std::vector<std::string>& args, int after,
                             const std::function<void()>& change)
{
    Batch batch(args, -1, {"env", "DRUVENKE_TEST_STOP_AFTER_PHOTO=" + std::to_string(after)},
                DRUVENKE_STOPPABLE_BATCH);
    int status = 0;
    if (::waitpid(batch.pid(), &status, WUNTRACED) == batch.pid() && WIFSTOPPED(status)) {
        change();
        ::kill(batch.pid(), SIGCONT);
    } else {
        ADD_FAILURE() << "the run did not stop after photo " << after;
    }
    return batch.outcome();
}

// The output folder moved away, removed, or replaced by a link to another folder while the
// run stands between two photos: nothing more is written, through the link or into the
// folder moved away, nothing is moved to the Trash (the other folder's 45.jpg to 47.jpg are
// results above the count too), and the run fails naming the folder, without the completion.
TEST_F(NothingLost, AnOutputFolderChangedDuringTheRunIsNeverWrittenThrough)
{
    const std::string outputPath = output() + "/";
    const std::string moved = folder.file("moved away");
    enum class Change { Link, Move, Remove };
    struct Case {
        const char* what;
        int after;
        Change change;
        std::vector<std::string> leftInMoved;
    };
    const Case cases[] = {
        {"link after photo 1", 1, Change::Link, {"1.jpg"}},
        {"link after the last photo", 2, Change::Link, {"1.jpg", "2.jpg"}},
        {"moved after photo 1", 1, Change::Move, {"1.jpg"}},
        {"removed after the last photo", 2, Change::Remove, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder elsewhere;
        for (const char* name : {"45.jpg", "46.jpg", "47.jpg"})
            test::writeFileBytes(elsewhere.file(name), {'m', 'i', 'n', 'e'});
        const Outcome outcome = runChangedAfterPhoto({"--jobs", "1", folder.path()}, c.after, [&] {
            if (c.change == Change::Remove) {
                std::filesystem::remove_all(output());
                return;
            }
            std::filesystem::rename(output(), moved);
            if (c.change == Change::Link)
                std::filesystem::create_directory_symlink(elsewhere.path(), output());
        });

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, folderFailed(outputPath, outputFolderChangedText(outputPath)));
        EXPECT_EQ(namesBut(elsewhere.path(), {}),
                  (std::vector<std::string>{"45.jpg", "46.jpg", "47.jpg"}));
        if (c.change != Change::Remove) {
            EXPECT_EQ(namesBut(moved, {}), c.leftInMoved);
        }
        std::filesystem::remove_all(moved);
        std::filesystem::remove(output());
    }
}

// Case 2 and case 10: an output folder name that leads elsewhere or is taken by a file.
TEST_F(NothingLost, AnOutputFolderThatIsALinkOrAFileIsRefusedBeforeAnythingIsWritten)
{
    TempFolder elsewhere;
    test::writeFileBytes(elsewhere.file("1.jpg"), {'m', 'i', 'n', 'e'});
    const std::string outputPath = output() + "/";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string err;
    };
    const Case cases[] = {
        {"link to another folder",
         [&] { std::filesystem::create_directory_symlink(elsewhere.path(), output()); },
         linkedOutputFolderText(outputPath)},
        {"link to the parent folder",
         [&] { std::filesystem::create_directory_symlink("..", output()); },
         linkedOutputFolderText(outputPath)},
        {"link back to the photo folder",
         [&] { std::filesystem::create_directory_symlink(".", output()); },
         outputIsPhotoFolderText(outputPath)},
        {"dangling link",
         [&] { std::filesystem::create_symlink(elsewhere.file("gone"), output()); },
         folderNameTakenText(outputPath)},
        {"regular file", [&] { test::writeFileBytes(output(), {'x'}); },
         folderNameTakenText(outputPath)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::vector<std::string> before = namesBut(folder.path(), {});

        const Outcome outcome = runBatch({folder.path()});

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, folderFailed(outputPath, c.err));
        EXPECT_EQ(namesBut(folder.path(), {}), before);
        EXPECT_EQ(namesBut(elsewhere.path(), {}), std::vector<std::string>{"1.jpg"});
        EXPECT_EQ(test::readFileBytes(elsewhere.file("1.jpg")),
                  (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
        std::filesystem::remove(output());
    }
}

// Case 10: standard output that takes nothing.
TEST_F(NothingLost, StandardOutputThatCannotBeWrittenFailsTheRun)
{
    struct Case {
        const char* what;
        const char* redirection;
        std::string reason;
    };
    const Case cases[] = {
        {"full device", ">/dev/full", "No space left on device"},
        {"closed", ">&-", "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{folder.path()}, std::vector<std::string>{"--version"}}) {
            const Outcome outcome =
                Batch(args, -1, {"sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirection})
                    .outcome();
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(outcome.err, "Cannot write to standard output. " + c.reason + ".\n");
        }
        // The results themselves are whole and in place: only the message was lost.
        EXPECT_EQ(namesBut(output(), {}), (std::vector<std::string>{"1.jpg", "2.jpg"}));
        expectOnlyWholeResults(output());
        std::filesystem::remove_all(output());
    }
}

// One system call of an strace log: its name, its arguments' text and its result.
struct Call {
    std::string name;
    std::string args;
    std::string result;
};

// The strings in double quotes of a call's arguments, in order.
std::vector<std::string> quotedIn(const std::string& args)
{
    std::vector<std::string> found;
    const std::regex quoted("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(args.begin(), args.end(), quoted);
         it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

std::vector<Call> readStraceLog(const std::string& path)
{
    std::vector<Call> calls;
    std::ifstream log(path);
    const std::regex line(R"(^(?:\d+ +)?(\w+)\((.*)\) += (-?\w+).*$)");
    std::smatch m;
    for (std::string text; std::getline(log, text);) {
        if (std::regex_match(text, m, line))
            calls.push_back({m[1], m[2], m[3]});
    }
    return calls;
}

// Case 1: a power cut after exit 0 loses nothing. Seen through the system calls: every
// result's data is synced before it takes its name, the output folder is synced before the
// completion message is written, and on a first run the photo folder too, once the output
// folder is made in it.
TEST_F(NothingLost, EveryResultIsOnDiskBeforeItsNameAndTheFolderBeforeTheMessage)
{
    if (std::system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    for (const bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun ? "first run" : "replacing an earlier result");
        std::filesystem::remove_all(output());
        if (!firstRun) {
            std::filesystem::create_directory(output());
            test::writeFileBytes(result(1), {'o', 'l', 'd'});
        }
        const std::string log = folder.file("strace.log");
        const Outcome outcome =
            Batch({"--jobs", "1", folder.path(), "a.jpg", "b.bmp"}, -1,
                  // LeakSanitizer cannot stop a traced process's threads: it would fail the
                  // sanitizer build's program at exit.
                  {"strace", "-qq", "-o", log, "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
                   "trace=openat,open,close,fdatasync,fsync,linkat,rename,renameat,renameat2,"
                   "write,mkdir,mkdirat"})
                .outcome();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

        std::map<std::string, std::string> fileOf;  // path -> the descriptor it was made through
        std::set<std::string> synced;               // descriptors synced since they were opened
        std::vector<std::string> placed;
        bool folderMade = false;
        bool parentSynced = false;
        bool folderSynced = false;
        bool messageWritten = false;
        for (const Call& call : readStraceLog(log)) {
            const std::vector<std::string> paths = quotedIn(call.args);
            const std::string fd = call.args.substr(0, call.args.find(','));
            if (call.name == "openat" || call.name == "open") {
                synced.erase(call.result);
                if (!paths.empty())
                    fileOf[paths.front()] = call.result;
            } else if (call.name == "close") {
                // The number goes to the next file opened: it no longer stands for a folder.
                for (auto& [path, made] : fileOf) {
                    if (made == call.args && (path == folder.path() || path == output()))
                        made.clear();
                }
            } else if (call.name.rfind("mkdir", 0) == 0) {
                folderMade = folderMade ||
                             (call.result == "0" && !paths.empty() && paths.back() == kOutputName);
            } else if (call.name == "fdatasync" || call.name == "fsync") {
                synced.insert(fd);
                parentSynced = parentSynced || (folderMade && fileOf[folder.path()] == fd);
                folderSynced = folderSynced || (fileOf[output()] == fd && placed.size() == 2);
            } else if (call.name == "linkat") {
                // linkat(AT_FDCWD, "/proc/self/fd/N", folder's descriptor, "hidden name", ...)
                const std::string self = "/proc/self/fd/";
                ASSERT_EQ(paths.size(), 2u) << call.args;
                if (paths[0].rfind(self, 0) == 0)
                    fileOf[paths[1]] = paths[0].substr(self.size());
            } else if (call.name.rfind("rename", 0) == 0) {
                ASSERT_EQ(paths.size(), 2u) << call.args;
                EXPECT_EQ(synced.count(fileOf[paths[0]]), 1u)
                    << "named before it was synced: " << call.args;
                placed.push_back(std::filesystem::path(paths[1]).filename().string());
            } else if (call.name == "write" && fd == "1") {
                EXPECT_TRUE(folderSynced) << "the message came before the folder was synced";
                EXPECT_EQ(parentSynced, firstRun)
                    << "the message came before the new folder's parent was synced";
                messageWritten = true;
            }
        }
        EXPECT_EQ(folderMade, firstRun);
        EXPECT_EQ(placed, (std::vector<std::string>{"1.jpg", "2.jpg"}));
        EXPECT_TRUE(messageWritten);
        EXPECT_EQ(test::markerSequence(test::readFileBytes(result(1))).back(), 0xD9);
    }
}

const test::BitmapForm& bitmapForm(const std::string& name)
{
    for (const test::BitmapForm& form : test::everyBitmapForm()) {
        if (name == form.name)
            return form;
    }
    throw std::invalid_argument(name);
}

// Case 6 and case 9: a bitmap cut short converts the rows it has, with a warning naming it;
// a few hundred bytes declaring a huge picture take no memory for the rows they lack.
TEST_F(NothingLost, ABitmapCutShortWarnsAndTakesNoMemoryForTheMissingRows)
{
    std::vector<std::uint8_t> cut = test::readFileBytes(folder.file("b.bmp"));
    cut.resize(cut.size() / 2);
    test::writeFileBytes(folder.file("cut.bmp"), cut);
    // A 1-bit bitmap of 70 bytes, as a hostile tester made it.
    std::vector<std::uint8_t> claiming =
        test::encodeBitmap(test::knownColours(5, 3, 2), bitmapForm("pal1-full-table"));
    test::set32(claiming, test::at::kWidth, 8192);
    test::set32(claiming, test::at::kHeight, 8192);
    test::writeFileBytes(folder.file("claims.bmp"), claiming);

    const Outcome outcome = runBatch({folder.path(), "a.jpg", "cut.bmp", "claims.bmp"});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err,
              "druvenke-batch: warning: photo 2 \"cut.bmp\": Bitmap data is cut short\n"
              "druvenke-batch: warning: photo 3 \"claims.bmp\": Bitmap data is cut short\n");
    EXPECT_EQ(test::jpegSize(result(3)), std::make_pair(480, 480));
    // The picture it declares is 192 MiB.
    EXPECT_LT(outcome.peakKilobytes, 64 * 1024);
}

// Case 7: a picture is freed before the next one is taken.
TEST_F(NothingLost, APhotoNamedTwiceDoesNotHoldTwoPictures)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory in quarantine";
#endif
    // An 8-bit bitmap is decoded into a picture of its own: 27 MB from a 9 MB file.
    test::writeFileBytes(
        folder.file("big.bmp"),
        test::encodeBitmap(test::knownColours(3000, 3000, 8), bitmapForm("pal8-used-count")));

    const Outcome once = runBatch({"--jobs", "1", folder.path(), "big.bmp"});
    const Outcome twice = runBatch({"--jobs", "1", folder.path(), "big.bmp", "big.bmp"});

    ASSERT_EQ(once.exitCode, 0);
    ASSERT_EQ(twice.exitCode, 0);
    EXPECT_LT(twice.peakKilobytes - once.peakKilobytes, 27000 / 2) << once.peakKilobytes;
}

// Case 8: a photo that is a link to a result converts to the same bytes on any number of
// threads: after that result is written, as on one thread.
TEST_F(NothingLost, APhotoLinkedIntoTheOutputFolderConvertsAsOnOneThread)
{
    // A large first photo: read ahead, the link would still lead to the earlier result.
    test::writeTestJpeg(folder.file("a.jpg"), 4000, 3000);
    std::filesystem::create_directory(output());
    ASSERT_EQ(::symlink((kOutputName + "/1.jpg").c_str(), folder.file("c.jpg").c_str()), 0);
    ASSERT_EQ(::symlink((kOutputName + "/2.jpg").c_str(), folder.file("d.jpg").c_str()), 0);
    std::vector<std::vector<std::uint8_t>> results;
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        test::writeTestJpeg(result(1), 50, 20);
        test::writeTestJpeg(result(2), 20, 50);
        const Outcome outcome =
            runBatch({"--jobs", jobs, folder.path(), "a.jpg", "b.bmp", "c.jpg", "d.jpg"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        // c.jpg is a.jpg's result, d.jpg b.bmp's.
        EXPECT_EQ(test::jpegSize(result(3)), test::jpegSize(result(1)));
        EXPECT_EQ(test::jpegSize(result(4)), test::jpegSize(result(2)));
        for (int n = 1; n <= 4; ++n)
            results.push_back(test::readFileBytes(result(n)));
    }
    for (std::size_t n = 0; n < 4; ++n)
        EXPECT_EQ(results[n], results[n + 4]) << n + 1;
}

}  // namespace
}  // namespace druvenke
