/*
 * Tests runConversion over the selected rows of a photo list. A ListRun builds a RunRequest with
 * test::requestOf, sets the job count on each go and passes a RecordingObserver. Each test
 * compares the observer's log lines ("started", "photo", "warning", "earlier", "finished" or
 * "failed") with a log built as completedRunLog builds it, and then checks the disk: numbered
 * results in the output folder, hidden temporaries, inotify events in the photo folder and entries
 * in the private trash. The BatchRunJobs tests run twice, with one job and with four.
 */
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/files/path_forms.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_listing.h"
#include "conversion/run/batch_run.h"
#include "conversion/scaling/fit_to_box.h"
#include "tests/conversion/run/recording_observer.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/photo_conversions.h"
#include "tests/support/private_trash.h"
#include "tests/support/resident_memory.h"

namespace druvenke {
namespace {

using test::Row;
using test::TempFolder;

// One trash object serves every test in the file, so each test that inspects its entries or blocks
// it first empties it or blocks it again.
const test::PrivateTrash& trash = test::PrivateTrash::instance();

// The output folder each run creates inside the photo folder; output() below adds a trailing
// separator because runs report the folder in that form.
const std::string kOutputName = "Foto per Tarvoleni";

// The size a w x h source should have after the resize, taken from fitToBox into kResultBox, as a
// pair so that it compares directly with test::jpegSize.
std::pair<int, int> fitted(int w, int h)
{
    const BoxFit fit = fitToBox(w, h, kResultBox.width, kResultBox.height);
    return {fit.width, fit.height};
}

// A run over the rows of a list showing photoFolder, as the window asks for it, and what it
// reported.
struct ListRun {
    // Tests may change request fields such as sourceFolder or photos after construction and before
    // go; the run uses whatever the request holds when go is called.
    ListRun(const std::string& photoFolder, const std::vector<Row>& rows)
        : request(test::requestOf(photoFolder, rows))
    {
    }

    // True when the run finished.
    bool go(int jobs = 1)
    {
        // The job count is written into the request at every call, so one ListRun can be run with
        // a different number of workers.
        request.jobs = jobs;
        return runConversion(request, observer);
    }

    // Built once from the folder and rows; go passes it to runConversion by reference.
    RunRequest request;
    // Collects the log lines and the failure text, and notes whether any report came from a thread
    // other than the caller's.
    test::RecordingObserver observer;
};

// The log of a run of the photos named, that completes as completion says.
std::vector<std::string> completedRunLog(const std::vector<std::string>& photos,
                                         const RunCompletion& completion, const std::string& output)
{
    // Gives the full log of a run that finished: "started N", one "photo i name" line per photo
    // numbered from 1, the earlier-results line, then "finished". For {"p2.jpg", "p5.jpg"} this is
    // "started 2", "photo 1 p2.jpg", "photo 2 p5.jpg", the earlier line, then the finished line.
    std::vector<std::string> log{"started " + std::to_string(photos.size())};
    for (std::size_t i = 0; i < photos.size(); ++i)
        log.push_back("photo " + std::to_string(i + 1) + " " + photos[i]);
    // The trashed and kept counts come from completion.earlier, the results of an earlier run that
    // this run put away or left where they were.
    log.push_back("earlier " + std::to_string(completion.earlier.trashed) + " trashed, " +
                  std::to_string(completion.earlier.kept) + " kept");
    // The finished line joins completionText with the output path after " | ", in the same form
    // the run reports that path.
    log.push_back("finished " + completionText(completion) + " | " + output);
    return log;
}

std::vector<std::string> completedRunLog(const std::vector<std::string>& photos,
                                         const std::string& output)
{
    // A completion that counts every photo, with an empty list of damaged names and an earlier
    // part of {} for nothing trashed or kept.
    return completedRunLog(photos, RunCompletion{static_cast<int>(photos.size()), {}, {}}, output);
}

// The failure's text, as the run gave it.
std::string runError(ListRun& run, int jobs = 1)
{
    // An empty string means the run finished. Otherwise the failure holds the bare error text,
    // without the "Fotografia n" prefix that the log's failed line carries.
    return run.go(jobs) ? "" : run.observer.failure;
}

// The failing photo as the error box names it.
std::string photoFailure(ListRun& run, int jobs = 1)
{
    // Returns the placeholder both when the run finished and when its failure names no photo, as
    // when a whole folder is refused.
    if (run.go(jobs))
        return "(no photo failed)";
    const std::string& last = run.observer.log.back();
    // substr(7) drops "failed ", so "failed Fotografia 3 ..." gives back "Fotografia 3 ...", the
    // text the error box shows.
    return last.rfind("failed Fotografia", 0) == 0 ? last.substr(7) : "(no photo failed)";
}

// What happened to the names of a folder while this watched it: "+name" when a file
// appeared (created or moved in), "-name" when one went (deleted or moved out), in order.
class FolderEvents {
public:
    // IN_NONBLOCK lets names() drain the pending events and return instead of waiting for more.
    // The watch starts at construction, so only changes made after that are seen.
    explicit FolderEvents(const std::string& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(fd_, folder.c_str(),
                            IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM);
    }
    ~FolderEvents() { ::close(fd_); }

    std::vector<std::string> names()
    {
        // The buffer is aligned for inotify_event so that the reinterpret_cast below reads
        // correctly aligned headers; one read can return several records.
        alignas(inotify_event) char buffer[65536];
        ssize_t got;
        // With a non-blocking descriptor, read returns -1 once no events are pending, which ends
        // the loop.
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Creations and moves-in count as appearing. Every other watched event, a delete
                // or a move-out, is recorded with "-".
                const bool appeared = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
                events_.push_back((appeared ? "+" : "-") + std::string(event->name));
                // Each record has a fixed header followed by len bytes of name, padding included,
                // so the next record starts right after that many bytes.
                at += sizeof(inotify_event) + event->len;
            }
        }
        // events_ keeps growing across calls, so each call returns everything seen since
        // construction.
        return events_;
    }

private:
    int fd_;
    std::vector<std::string> events_;
};

// Names starting with "." in folder, sorted: the hidden temporaries a write may leave.
std::vector<std::string> hiddenNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Directory entries always have a non-empty name, so name[0] exists.
        if (name[0] == '.')
            names.push_back(name);
    }
    // Sorted so that the result compares with an expected vector whatever order the directory
    // listing gives.
    std::sort(names.begin(), names.end());
    return names;
}

class BatchRun : public ::testing::Test {
protected:
    TempFolder folder;
    // The path ends in a separator, the same form the runs report and the form completedRunLog
    // expects.
    std::string output() const { return folder.file(kOutputName) + "/"; }
    // The result numbered n, such as ".../Foto per Tarvoleni/3.jpg".
    std::string result(int n) const { return output() + std::to_string(n) + ".jpg"; }
};

// The same tests with the photos converted on the calling thread alone and on four workers.
class BatchRunJobs : public BatchRun, public ::testing::WithParamInterface<int> {
protected:
    // One job keeps conversion on the calling thread; four spreads the photos over workers.
    int jobs() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Jobs, BatchRunJobs, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names end in the job count, such as ".../1" and ".../4".
                             return std::to_string(info.param);
                         });

TEST_F(BatchRun, NumbersTheSelectedRowsInListOrderAndCompletes)
{
    std::vector<Row> rows;
    for (int k = 1; k <= 6; ++k) {
        // Only p2 and p5 are selected. Widths run 60 + 20k, so p2 is 100 x 100 and p5 is 160 x
        // 100.
        rows.push_back({"p" + std::to_string(k) + ".jpg", k == 2 || k == 5});
        test::writeTestJpeg(folder.file(rows.back().name), 60 + 20 * k, 100);
    }
    ListRun run(folder.path(), rows);

    EXPECT_TRUE(run.go());

    EXPECT_EQ(run.observer.log, completedRunLog({"p2.jpg", "p5.jpg"}, output()));
    // p2 becomes 1.jpg and p5 becomes 2.jpg: results are numbered by their order among the
    // selected rows, not by their place in the list.
    EXPECT_EQ(test::jpegSize(result(1)), fitted(100, 100));
    EXPECT_EQ(test::jpegSize(result(2)), fitted(160, 100));
    // Only two results exist, so no 3.jpg.
    EXPECT_FALSE(std::filesystem::exists(result(3)));
}

TEST_F(BatchRun, WithoutSelectionStillCreatesTheOutputFolderAndReportsZero)
{
    test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
    ListRun run(folder.path(), {{"a.jpg", false}});

    EXPECT_TRUE(run.go());

    // With nothing selected the log still has "started 0", the earlier line and "finished".
    EXPECT_EQ(run.observer.log, completedRunLog({}, output()));
    EXPECT_TRUE(std::filesystem::is_directory(output()));
    EXPECT_TRUE(std::filesystem::is_empty(output()));
}

TEST_P(BatchRunJobs, AFailingThirdPhotoKeepsTheFirstTwoAndSkipsTheCompletion)
{
    struct Case {
        const char* trap;
        bool present;  // false: the row names a file that has gone
    };
    // One case names a file that was never written, the other a file of 200 'x' bytes that is not
    // a JPEG.
    for (const Case& c : {Case{"missing", false}, Case{"not-a-jpeg", true}}) {
        SCOPED_TRACE(c.trap);
        TempFolder photos;
        test::writeTestJpeg(photos.file("a.jpg"), 40, 30);
        test::writeTestJpeg(photos.file("b.jpg"), 30, 40);
        test::writeTestJpeg(photos.file("d.jpg"), 30, 30);
        const std::string bad = photos.file(std::string(c.trap) + ".jpg");
        if (c.present)
            test::writeFileBytes(bad, std::vector<std::uint8_t>(200, 'x'));
        // The bad photo is third in the list, so it is number 3 among the four selected.
        ListRun run(photos.path(), {{"a.jpg", true},
                                    {"b.jpg", true},
                                    {std::string(c.trap) + ".jpg", true},
                                    {"d.jpg", true}});

        // Even with four workers, where d.jpg may be converted before the failure is known, the
        // result must not contain 4.jpg.
        const std::string error = photoFailure(run, jobs());

        const std::string named =
            "Fotografia 3 \"" + std::string(c.trap) + ".jpg\" nuk u konvertua:\n";
        // 53: the data does not start as a JPEG does.
        EXPECT_EQ(error, named + (c.present ? jpegErrorText(53) : cannotOpenText(bad, ENOENT)));
        // The log has no "photo 3" line and no completion: the failure ends the log right after
        // the two photos converted before it.
        const std::vector<std::string> log{"started 4", "photo 1 a.jpg", "photo 2 b.jpg",
                                           "failed " + error};
        EXPECT_EQ(run.observer.log, log);
        const std::string out = photos.file(kOutputName) + "/";
        EXPECT_TRUE(std::filesystem::exists(out + "1.jpg"));
        EXPECT_TRUE(std::filesystem::exists(out + "2.jpg"));
        EXPECT_FALSE(std::filesystem::exists(out + "3.jpg"));
        EXPECT_FALSE(std::filesystem::exists(out + "4.jpg"));
        // Reports reach the observer on the calling thread, even when workers do the conversions.
        EXPECT_FALSE(run.observer.calledFromAnotherThread);
    }
}

TEST_P(BatchRunJobs, ABitmapIsPreConvertedInMemoryToTheSameBytesAsThroughAFile)
{
    TempFolder photos;
    test::writeTestJpeg(photos.file("a.jpg"), 40, 30);
    test::writeTestBmp(photos.file("scan.bmp"), 90, 60);
    // A file of the name the intermediate once had is the user's, and stays as it is.
    const std::vector<std::uint8_t> userBytes{'m', 'i', 'n', 'e'};
    // A user's file named like an intermediate stays untouched, which shows the run writes no
    // intermediate file of that name.
    test::writeFileBytes(photos.file("2_cnv.JPG"), userBytes);
    ListRun run(photos.path(), {{"a.jpg", true}, {"scan.bmp", true}});
    // Watching starts after the photos and that file exist and before the run, so only what the
    // run makes is recorded.
    FolderEvents events(photos.path());

    EXPECT_TRUE(run.go(jobs()));

    // Nothing appeared beside the photos but the output folder.
    EXPECT_EQ(events.names(), std::vector<std::string>{"+" + kOutputName});
    EXPECT_EQ(test::readFileBytes(photos.file("2_cnv.JPG")), userBytes);
    // The pre-conversion through a file, then the resize of that file, give the same bytes.
    TempFolder scratch;
    // The reference goes through a real intermediate file at the request's intermediate quality
    // and is then resized to kResultBox. The in-memory path must give byte-identical output.
    test::preConvertBitmapFile(photos.file("scan.bmp"), scratch.file("1_cnv.JPG"),
                               run.request.intermediateQuality);
    test::resizeToBox(scratch.file("1_cnv.JPG"), scratch.file("2.jpg"), kResultBox.width,
                      kResultBox.height);
    EXPECT_EQ(test::readFileBytes(photos.file(kOutputName) + "/2.jpg"),
              test::readFileBytes(scratch.file("2.jpg")));
}

TEST_F(BatchRun, AFailedBitmapLeavesNothingTheNextRunWouldList)
{
    struct Case {
        const char* trap;
        const char* error;
        std::function<void(const std::string&)> write;
    };
    const Case cases[] = {
        // 2000 x 1 fits to a height that rounds to 0: the resize fails after the pre-conversion.
        {"too-wide.bmp", text::kFloatDivisionByZero,
         [](const std::string& path) { test::writeTestBmp(path, 2000, 1); }},
        // An empty bitmap gives an empty intermediate, which the resize refuses.
        {"empty.bmp", text::kInvalidFloatOperation,
         [](const std::string& path) { test::writeFileBytes(path, {}); }},
        {"no-bitmap.bmp", text::kBitmapNotValid,
         [](const std::string& path) {
             test::writeFileBytes(path, std::vector<std::uint8_t>(200, 0));
         }},
    };
    // Each case gets a fresh photo folder, so hidden names and listings come from that case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trap);
        TempFolder photos;
        test::writeTestJpeg(photos.file("a.jpg"), 40, 30);
        c.write(photos.file(c.trap));
        ListRun run(photos.path(), {{"a.jpg", true}, {c.trap, true}});

        EXPECT_EQ(runError(run), c.error);
        // A failed bitmap leaves no dot-named temporaries in the photo folder or the output
        // folder.
        EXPECT_EQ(hiddenNames(photos.path()), std::vector<std::string>{});
        EXPECT_EQ(hiddenNames(photos.file(kOutputName)), std::vector<std::string>{});
        std::vector<std::string> listed{"a.jpg", c.trap};
        // The next listing shows the two source files and nothing the failed conversion wrote.
        EXPECT_EQ(listPhotos(photos.path()), listed);
    }
}

TEST_P(BatchRunJobs, ADamagedPhotoIsConvertedAndNamedInAWarningAndInTheCompletion)
{
    // A profile ignored is named in a warning, but the photo is not damaged.
    test::JpegOptions notAProfile;
    // 500 'x' bytes stored as a profile: the profile is ignored with a warning, but the photo is
    // not counted as damaged.
    notAProfile.iccProfile.assign(500, 'x');
    test::writeFileBytes(folder.file("a.jpg"),
                         test::encodeTestJpeg(test::photoLikePicture(40, 30), notAProfile));
    std::vector<std::uint8_t> cut =
        test::encodeTestJpeg(test::photoLikePicture(64, 48), test::JpegOptions{});
    // Half of the JPEG is kept, so decoding reaches a premature end. x.jpg and cut.jpg hold these
    // same truncated bytes.
    cut.resize(cut.size() / 2);
    test::writeFileBytes(folder.file("cut.jpg"), cut);
    test::writeFileBytes(folder.file("x.jpg"), cut);
    ListRun run(folder.path(),
                {{"x.jpg", true}, {"a.jpg", true}, {"skip.jpg", false}, {"cut.jpg", true}});

    EXPECT_TRUE(run.go(jobs()));

    // skip.jpg is unselected, so cut.jpg is number 3. Only x.jpg and cut.jpg are named as damaged
    // in the completion; a.jpg is not.
    std::vector<std::string> log = completedRunLog(
        {"x.jpg", "a.jpg", "cut.jpg"}, RunCompletion{3, {"x.jpg", "cut.jpg"}, {}}, output());
    // Each insert puts a photo's warning just before its "photo" line. Index 1 comes before photo
    // 1, index 3 before photo 2 (after the earlier insert moved it), and index 5 before photo 3.
    log.insert(log.begin() + 1, "warning 1 x.jpg: Premature end of JPEG file");
    log.insert(log.begin() + 3, "warning 2 a.jpg: colour profile ignored: not a valid ICC profile");
    log.insert(log.begin() + 5, "warning 3 cut.jpg: Premature end of JPEG file");
    EXPECT_EQ(run.observer.log, log);
    EXPECT_FALSE(run.observer.calledFromAnotherThread);
    // The damaged photo is still written at the size of its full dimensions, 64 x 48.
    EXPECT_EQ(test::jpegSize(result(3)), fitted(64, 48));
}

TEST_F(BatchRun, RunningOutOfMemoryNamesThePhotoAndLeavesNothingOfIt)
{
    test::writeTestJpeg(folder.file("a.jpg"), 40, 10);
    test::writeTestBmp(folder.file("b.bmp"), 200, 150);
    ListRun run(folder.path(), {{"a.jpg", true}, {"b.bmp", true}});
    // Enough for a's 640 x 160 canvas and to read and pre-convert the bitmap, not for the
    // 640 x 480 canvas of its resize.
    std::string error;
    {
        // The limit is 500 << 10 = 512000 bytes. At 3 bytes per pixel, a 640 x 160 canvas needs
        // 307200 bytes, which fits, while 640 x 480 needs 921600, which does not. The braces end
        // the limit before the file checks below.
        const test::AllocationLimit limit(500 << 10);
        error = photoFailure(run);
    }

    // The out-of-memory failure names the bitmap as photo 2, the one whose resize needed the
    // larger canvas.
    EXPECT_EQ(error, "Fotografia 2 \"b.bmp\" nuk u konvertua:\nOut of memory");
    EXPECT_TRUE(std::filesystem::exists(result(1)));
    EXPECT_FALSE(std::filesystem::exists(result(2)));
    // The failed photo leaves no hidden temporaries in either folder, and no 2.jpg.
    EXPECT_EQ(hiddenNames(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(hiddenNames(output()), std::vector<std::string>{});
}

TEST_F(BatchRun, WorksWithEveryFormOfFolderAndName)
{
    struct Case {
        const char* what;
        std::string subfolder;
        std::string suffix;  // appended to the photo folder as the folder pane shows it
        std::string name;
    };
    std::string deep;
    // Five levels of "/" plus 60 letters add 305 characters, so the folder path is longer than 255
    // characters.
    for (int level = 0; level < 5; ++level)
        deep += "/" + std::string(60, static_cast<char>('a' + level));
    const Case cases[] = {
        {"ends in a separator", "root", "/", "a.jpg"},
        {"longer than 255 characters", deep, "", "a.jpg"},
        {"blanks and non-ASCII letters", "/Fotografitë e verës", "", "Pamje nga Shkodër ë.JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string real = folder.path() + "/" + c.subfolder;
        std::filesystem::create_directories(real);
        test::writeTestJpeg(real + "/" + c.name, 40, 30);
        test::writeTestBmp(real + "/z.bmp", 30, 40);
        // With suffix "/" the folder is passed with a trailing separator. The expected output path
        // joins it with another "/", as the run reports it.
        const std::string photoFolder = real + c.suffix;
        ListRun run(photoFolder, {{c.name, true}, {"z.bmp", true}});

        EXPECT_TRUE(run.go());

        EXPECT_EQ(run.observer.log,
                  completedRunLog({c.name, "z.bmp"}, photoFolder + "/" + kOutputName + "/"));
        // The results land under the real folder whatever form its path was given in.
        EXPECT_EQ(test::jpegSize(real + "/" + kOutputName + "/1.jpg"), fitted(40, 30));
        EXPECT_EQ(test::jpegSize(real + "/" + kOutputName + "/2.jpg"), fitted(30, 40));
    }
}

// After a run the list shows the output folder. Converting its rows would write 1.jpg over
// the 1.jpg it reads and send the other results to the Trash: refused before anything is
// touched, whether the rows are the folder's own or reached from the photo folder by path.
TEST_F(BatchRun, ARunOfItsOwnResultsIsRefusedBeforeAnythingIsTouched)
{
    std::filesystem::create_directory(output());
    const char* names[] = {"1.jpg", "10.jpg", "2.jpg"};
    std::vector<Row> rows;
    std::map<std::string, std::vector<std::uint8_t>> before;
    for (const char* name : names) {
        test::writeTestJpeg(output() + name, 40, 30);
        // The results are dated a minute back and their bytes saved, so any rewrite would show as
        // a change of content.
        test::setModified(output() + name, test::secondsFromNow(-60));
        before[name] = test::readFileBytes(output() + name);
        rows.push_back({name, true});
    }
    // The trash is emptied so that any move the refused run made would show up as an entry.
    trash.empty();
    const std::string refused = "failed " + resultsAsSourcesText(output());

    ListRun fromList(folder.path(), rows);
    // The list's own rows, read from the output folder as their source, with two jobs.
    fromList.request.sourceFolder = output();
    EXPECT_FALSE(fromList.go(2));
    // The refusal comes right after "started 3", before any photo line.
    EXPECT_EQ(fromList.observer.log, (std::vector<std::string>{"started 3", refused}));

    ListRun byPath(folder.path(), {{"a.jpg", true}});
    test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
    // The request's photo list is replaced so that one entry reaches into the output folder
    // through kOutputName.
    byPath.request.photos = {"a.jpg", kOutputName + "/10.jpg"};
    EXPECT_FALSE(byPath.go());
    EXPECT_EQ(byPath.observer.log, (std::vector<std::string>{"started 2", refused}));

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(output()))
        left.push_back(entry.path().filename());
    // Exactly the three earlier results remain, with their bytes unchanged below and nothing sent
    // to the trash.
    EXPECT_EQ(left.size(), 3u);
    for (const char* name : names)
        EXPECT_EQ(test::readFileBytes(output() + name), before[name]) << name;
    EXPECT_TRUE(trash.entries().empty());
}

// A folder named as the results' own is an earlier run's results, however it is picked:
// nothing is made in it, nothing read or moved.
TEST_F(BatchRun, AResultsFolderPickedAsThePhotoFolderIsRefused)
{
    std::filesystem::create_directory(output());
    test::writeTestJpeg(output() + "1.jpg", 40, 30);
    trash.empty();
    // The results folder is tried both with and without its trailing separator; both are refused
    // with the same text.
    for (const std::string& picked : {output(), output().substr(0, output().size() - 1)}) {
        SCOPED_TRACE(picked);
        ListRun run(picked, {{"1.jpg", true}});
        EXPECT_FALSE(run.go());
        EXPECT_EQ(run.observer.log, (std::vector<std::string>{
                                        "started 1", "failed " + resultsAsSourcesText(output())}));
    }
    // No second output folder was created inside the results folder.
    EXPECT_FALSE(std::filesystem::exists(output() + kOutputName));
    EXPECT_TRUE(trash.entries().empty());
}

TEST_F(BatchRun, ACompletedRunPutsAwayTheResultsOfAnEarlierLongerRunAndSaysSo)
{
    struct Case {
        const char* what;
        bool trashUsable;
        bool fails;  // the second photo fails
    };
    const Case cases[] = {
        {"to the Trash", true, false},
        {"no Trash", false, false},
        {"a failed run", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder photos;
        const std::string out = photos.file(kOutputName) + "/";
        // Last week's run of five photos.
        std::filesystem::create_directory(out);
        // Five results of an earlier run, dated a week back, in the output folder of a fresh photo
        // folder.
        for (int n = 1; n <= 5; ++n) {
            test::writeTestJpeg(out + resultName(n), 10, 10);
            test::setModified(out + resultName(n), test::secondsFromNow(-7 * 24 * 3600));
        }
        test::writeTestJpeg(photos.file("a.jpg"), 40, 30);
        // In the failing case b.jpg is never written, so photo 2 fails to open.
        if (!c.fails)
            test::writeTestJpeg(photos.file("b.jpg"), 30, 40);
        // A blocked trash makes the run keep the earlier results instead of moving them.
        if (c.trashUsable)
            trash.empty();
        else
            trash.block();
        ListRun run(photos.path(), {{"a.jpg", true}, {"b.jpg", true}});

        const std::string error = runError(run);

        std::vector<std::string> left{"1.jpg", "2.jpg"};
        if (c.fails) {
            // A failed run puts nothing away. 1.jpg is the new result and 2.jpg through 5.jpg are
            // still the earlier run's files.
            EXPECT_EQ(error, cannotOpenText(photos.file("b.jpg"), ENOENT));
            left = {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"};
        } else if (c.trashUsable) {
            // Two new results replace 1.jpg and 2.jpg; 3.jpg, 4.jpg and 5.jpg go to the trash,
            // reported as {3, 0}.
            EXPECT_EQ(run.observer.log,
                      completedRunLog({"a.jpg", "b.jpg"}, RunCompletion{2, {}, {3, 0}}, out));
        } else {
            // With no usable trash the three extra results stay and are reported as kept, {0, 3}.
            EXPECT_EQ(run.observer.log,
                      completedRunLog({"a.jpg", "b.jpg"}, RunCompletion{2, {}, {0, 3}}, out));
            left = {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"};
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, left);
        std::vector<std::string> trashed;
        // Entries are read only in the cases where the trash was usable.
        if (c.trashUsable) {
            for (const test::PrivateTrash::Entry& entry : trash.entries())
                trashed.push_back(entry.originalPath);
        }
        const std::vector<std::string> moved =
            c.trashUsable && !c.fails
                ? std::vector<std::string>{out + "3.jpg", out + "4.jpg", out + "5.jpg"}
                : std::vector<std::string>{};
        EXPECT_EQ(trashed, moved);
        // Emptied so that the next case starts with no entries.
        trash.empty();
    }
}

TEST_F(BatchRun, AnOutputFolderThatCannotBeCreatedGivesTheIOErrorText)
{
    test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
    struct Case {
        std::string photoFolder;
        int error;
    };
    // A photo folder that is a file gives ENOTDIR; one that does not exist gives ENOENT.
    const Case cases[] = {
        {folder.file("a.jpg"), ENOTDIR},
        {folder.file("gone"), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photoFolder);
        ListRun run(c.photoFolder, {{"a.jpg", true}});
        // The rows are read from the real folder, while the output folder is made under the photo
        // folder that cannot hold one.
        run.request.sourceFolder = folder.path();

        EXPECT_EQ(runError(run), ioErrorText(c.error));
        EXPECT_EQ(run.observer.log,
                  (std::vector<std::string>{"started 1", "failed " + ioErrorText(c.error)}));
    }
    // Neither failure created an output folder in the real folder.
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(BatchRun, AnOutputFolderLinkedBackToThePhotoFolderIsRefusedBeforeWriting)
{
    test::writeTestJpeg(folder.file("1.jpg"), 40, 30);
    test::writeTestJpeg(folder.file("a.jpg"), 30, 40);
    test::writeTestBmp(folder.file("b.bmp"), 30, 20);
    const std::vector<std::uint8_t> original = test::readFileBytes(folder.file("1.jpg"));
    // The output folder name is a link to ".", so the output resolves to the photo folder itself,
    // where 1.jpg already sits.
    std::filesystem::create_directory_symlink(".", folder.file(kOutputName));
    ListRun run(folder.path(), {{"a.jpg", true}, {"b.bmp", true}});

    EXPECT_EQ(runError(run), outputIsPhotoFolderText(output()));

    EXPECT_EQ(run.observer.log, (std::vector<std::string>{
                                    "started 2", "failed " + outputIsPhotoFolderText(output())}));
    // 1.jpg is unchanged and no 2.jpg was made: the refusal comes before any result is written.
    EXPECT_EQ(test::readFileBytes(folder.file("1.jpg")), original);
    EXPECT_FALSE(std::filesystem::exists(folder.file("2.jpg")));
    EXPECT_EQ(hiddenNames(folder.path()), std::vector<std::string>{});
}

TEST_F(BatchRun, ABlankPhotoFolderAsksForAFolderBeforeTouchingAnything)
{
    test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
    // Both an empty folder and one of blanks count as no folder.
    for (const std::string blank : {"", " \t"}) {
        ListRun run(blank, {{"a.jpg", true}});
        run.request.sourceFolder = folder.path();

        EXPECT_EQ(runError(run), text::kChooseFolder);
        // The log holds only the failed line, not even "started".
        EXPECT_EQ(run.observer.log,
                  std::vector<std::string>{std::string("failed ") + text::kChooseFolder});
    }
    // The folder still holds only a.jpg.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(BatchRun, OneJobAndSeveralWriteTheSameBytes)
{
    struct Photo {
        const char* name;
        int w, h;
        bool selected;
        test::JpegOptions options;
    };
    test::JpegOptions progressive, progressive444, grey;
    progressive.progressive = true;
    progressive444.progressive = progressive444.fullChroma = true;
    grey.grayscale = true;
    // Sizes that differ, so that workers take them out of order and reuse their buffers for
    // smaller and larger photos; progressive ones at 1/8 skip their AC scans.
    const Photo photos[] = {
        {"a.jpg", 1600, 1200, true, {}},          {"b.bmp", 300, 500, true, {}},
        {"c.jpg", 900, 2700, false, {}},          {"d.jpg", 2100, 700, true, progressive},
        {"e.jpg", 320, 240, true, grey},          {"f.bmp", 1300, 900, true, {}},
        {"g.jpg", 5200, 300, true, {}},           {"h.jpg", 641, 479, true, {}},
        {"i.jpg", 5200, 420, true, progressive},  {"j.jpg", 420, 5200, true, progressive444},
        {"k.jpg", 1400, 1000, true, progressive},
    };
    std::vector<Row> rows;
    for (const Photo& p : photos) {
        if (std::string(p.name).find(".bmp") != std::string::npos)
            test::writeTestBmp(folder.file(p.name), p.w, p.h);
        else
            test::writeFileBytes(folder.file(p.name),
                                 test::encodeTestJpeg(test::photoLikePicture(p.w, p.h), p.options));
        rows.push_back({p.name, p.selected});
    }
    std::vector<std::vector<std::uint8_t>> firstResults;
    // The output folder is removed before each run, so no run finds earlier results to put away.
    for (const int jobs : {1, 2, 5}) {
        SCOPED_TRACE(jobs);
        std::filesystem::remove_all(output());
        ListRun run(folder.path(), rows);

        EXPECT_TRUE(run.go(jobs));

        // 13 lines: "started", ten "photo" lines, the earlier line and "finished"; c.jpg is the
        // one unselected photo.
        EXPECT_EQ(run.observer.log.size(), 13u);
        EXPECT_EQ(run.observer.log.back(),
                  "finished " + completionText(RunCompletion{10, {}, {}}) + " | " + output());
        EXPECT_FALSE(run.observer.calledFromAnotherThread);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output()), {}), 10);
        std::vector<std::vector<std::uint8_t>> results;
        for (int n = 1; n <= 10; ++n)
            results.push_back(test::readFileBytes(result(n)));
        if (firstResults.empty())
            firstResults = results;
        // Every job count must give byte-identical results to the first run, with one job.
        EXPECT_TRUE(results == firstResults);
    }
}

TEST_F(BatchRun, GivesItsMemoryBackWhenItEnds)
{
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks stay in the sanitizer's quarantine, so the resident size would not drop.
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory in quarantine";
#endif
    test::JpegOptions progressive;
    progressive.progressive = true;
    // A small run first, so that the code the run uses is paged in and both threads' stacks
    // and allocator arenas exist before counting.
    const std::vector<std::uint8_t> small =
        test::encodeTestJpeg(test::photoLikePicture(900, 600), progressive);
    test::writeFileBytes(folder.file("small1.jpg"), small);
    test::writeFileBytes(folder.file("small2.jpg"), small);
    ListRun warmUp(folder.path(), {{"small1.jpg", true}, {"small2.jpg", true}});
    warmUp.go(2);
    // Each worker keeps a coefficient buffer of about 13 MB from photo to photo.
    const std::vector<std::uint8_t> photo =
        test::encodeTestJpeg(test::photoLikePicture(2600, 1700), progressive);
    std::vector<Row> rows;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
        test::writeFileBytes(folder.file(name), photo);
        rows.push_back({name, true});
    }
    ListRun run(folder.path(), rows);
    // Measured after the warm-up run and just before the counted run.
    const std::size_t before = test::residentBytes();
    run.go(2);

    // Far below the 26 MB the two buffers would hold if they stayed.
    EXPECT_LT(test::residentBytes(), before + (std::size_t{8} << 20));
}

TEST_P(BatchRunJobs, AFailureInTheMiddleLeavesExactlyTheEarlierResults)
{
    // A large first photo keeps one worker busy while the others run ahead past the damaged
    // one: a later bitmap whose resize fails too, later photos that convert.
    test::writeFileBytes(folder.file("big.jpg"),
                         test::encodeTestJpeg(test::photoLikePicture(3000, 2000)));
    test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
    std::vector<std::uint8_t> cut = test::encodeTestJpeg(test::photoLikePicture(200, 100));
    // Only the first 100 bytes are kept, so cut.jpg fails with a JPEG error, not with a warning.
    cut.resize(100);
    test::writeFileBytes(folder.file("cut.jpg"), cut);
    test::writeTestJpeg(folder.file("b.jpg"), 30, 40);
    // A 2000 x 1 bitmap, whose resize fails too, but later in the list than cut.jpg.
    test::writeTestBmp(folder.file("wide.bmp"), 2000, 1);
    test::writeTestBmp(folder.file("c.bmp"), 50, 40);
    test::writeTestJpeg(folder.file("d.jpg"), 30, 30);
    ListRun run(folder.path(), {{"big.jpg", true},
                                {"skip.jpg", false},
                                {"a.jpg", true},
                                {"cut.jpg", true},
                                {"b.jpg", true},
                                {"wide.bmp", true},
                                {"c.bmp", true},
                                {"d.jpg", true}});

    // The error must be cut.jpg's, the earliest failing photo in list order, even when a worker
    // reaches wide.bmp first.
    const std::string error = runError(run, jobs());

    EXPECT_EQ(error.rfind("JPEG error #", 0), 0u) << error;
    // "started 7" counts the selected rows; skip.jpg is not counted.
    const std::vector<std::string> log{"started 7", "photo 1 big.jpg", "photo 2 a.jpg",
                                       "failed Fotografia 3 \"cut.jpg\" nuk u konvertua:\n" +
                                           error};
    EXPECT_EQ(run.observer.log, log);
    EXPECT_FALSE(run.observer.calledFromAnotherThread);
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(output()))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    // Only 1.jpg and 2.jpg stay, even when workers converted b.jpg, c.bmp or d.jpg before the
    // failure was known.
    EXPECT_EQ(written, (std::vector<std::string>{"1.jpg", "2.jpg"}));
}

}  // namespace
}  // namespace druvenke
