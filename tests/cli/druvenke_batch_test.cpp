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

#include "conversion/jpeg/jpeg_decoder.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_listing.h"
#include "conversion/scaling/fit_to_box.h"
#include "tests/cli/batch_process.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/hostile_jpeg.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/jxl_fixture.h"
#include "tests/support/private_trash.h"
#include "tests/support/tiff_fixture.h"

namespace druvenke {
namespace {

using test::TempFolder;

// Set before any run, so that every druvenke-batch started here inherits it.
const test::PrivateTrash& trash = test::PrivateTrash::instance();

// The usage line expected after every usage error on stderr, and on stdout for -h and --help.
const std::string kUsage =
    "usage: druvenke-batch [-q|--quiet] [-k|--keep-going] [-j N|--jobs N] [--] FOLDER [NAME...]\n";

// Expected size of a result: the photo fitted into a 640 x 480 box. The 300 x 400 photos below,
// for example, are expected to come out 360 x 480.
std::pair<int, int> fitted(int w, int h)
{
    const BoxFit fit = fitToBox(w, h, 640, 480);
    return {fit.width, fit.height};
}

// Three photos and d.psd, a one-byte file that a run over the whole folder does not count, since
// such runs report 3 photos.
class DruvenkeBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeTestJpeg(folder.file("b.jpg"), 40, 30);
        test::writeTestJpeg(folder.file("a.JPG"), 30, 40);
        test::writeTestBmp(folder.file("c.bmp"), 50, 20);
        test::writeFileBytes(folder.file("d.psd"), {'x'});
    }
    // Path of the n-th numbered result in the results folder inside the source folder.
    std::string result(int n) const
    {
        return folder.file("Foto per Tarvoleni/") + std::to_string(n) + ".jpg";
    }

    TempFolder folder;
};

// Results are expected as 1 from a.JPG (30 x 40), 2 from b.jpg and 3 from c.bmp, so the upper-case
// extension is listed along with the rest.
TEST_F(DruvenkeBatch, WithoutNamesConvertsEveryListedPhotoInListOrder)
{
    const Outcome outcome = runBatch({folder.path()});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "Konverimi mbaroi per 3 fotografi.\n");
    EXPECT_EQ(outcome.err, "");  // stderr is no terminal: no progress bar
    EXPECT_EQ(test::jpegSize(result(1)), fitted(30, 40));
    EXPECT_EQ(test::jpegSize(result(2)), fitted(40, 30));
    EXPECT_EQ(test::jpegSize(result(3)), fitted(50, 20));
}

TEST_F(DruvenkeBatch, ConvertsOneOfEveryFormatUprightAndNamesADamagedOne)
{
    // Stored on its side, with the turn each format states its own way.
    const RgbPicture upright = test::quadrantPicture(300, 400);
    // The upright picture is turned into its stored form for orientation 6, and each encoder
    // records that turn. A result can only match the upright quadrants if the turn is applied
    // exactly once.
    const RgbPicture stored = test::storedFor(upright, 6);
    test::HeifOptions heif;
    heif.rotation = 6;
    heif.exifOrientation = 6;  // as phones write it: the same turn twice
    test::HeifOptions avif = heif;
    avif.avif = true;
    test::PngOptions png;
    png.orientation = 6;
    test::WebpOptions webp;
    webp.orientation = 6;
    test::writeFileBytes(folder.file("e.HEIC"), test::encodeTestHeif(stored, heif));
    test::writeFileBytes(folder.file("f.avif"), test::encodeTestHeif(stored, avif));
    test::writeFileBytes(folder.file("g.png"), test::encodeTestPng(stored, png));
    test::writeFileBytes(folder.file("h.webp"), test::encodeTestWebp(stored, webp));
    test::TiffOptions tiff;
    tiff.orientation = 6;
    tiff.tileSide = 64;
    test::writeFileBytes(folder.file("h1.tif"), test::encodeTestTiff(stored, tiff));
    test::JxlOptions jxl;
    jxl.orientation = 6;
    test::writeFileBytes(folder.file("h2.JXL"), test::encodeTestJxl(stored, jxl));
    // Cut in its pixel data, which comes in several pieces.
    std::vector<std::uint8_t> cut = test::encodeTestPng(test::photoLikePicture(800, 600));
    // Keeping two thirds of the file cuts into the pixel data; the photo still converts, with a
    // warning.
    cut.resize(cut.size() * 2 / 3);
    test::writeFileBytes(folder.file("i.png"), cut);

    const Outcome outcome = runBatch({folder.path()});

    EXPECT_EQ(outcome.exitCode, 0);
    // 3 photos from the fixture plus 7 added here; the cut i.png is listed last, as photo 10, and
    // its warning leaves the exit code at 0.
    EXPECT_EQ(outcome.out, "Konverimi mbaroi per 10 fotografi.\n");
    EXPECT_EQ(
        outcome.err.rfind("druvenke-batch: warning: photo 10 \"i.png\": PNG data damaged: ", 0), 0u)
        << outcome.err;
    // Results 4 to 9 are the six turned photos, e.HEIC to h2.JXL, in listing order.
    for (int n = 4; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const RgbPicture result = test::decodeTestJpeg(test::readFileBytes(this->result(n)));
        EXPECT_EQ(result.width, 360);
        EXPECT_EQ(result.height, 480);
        EXPECT_LT(test::quadrantError(result), 16);
    }

    // Written after the first run, so only this run, which names it, sees it; the named run stops
    // at photo 2 with exit code 1.
    test::writeFileBytes(folder.file("j.webp"), std::vector<std::uint8_t>(100, 'x'));
    const Outcome failed = runBatch({folder.path(), "b.jpg", "j.webp"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err,
              "druvenke-batch: photo 2 \"j.webp\" failed:\nWebP error: not a WebP file.\n");
}

// Browsers save WebPs and PNGs as .jpg, and people rename HEICs: the bytes decide. Bytes of
// no known format still fail as the name says.
TEST_F(DruvenkeBatch, ThePhotosBytesDecideItsFormatNotItsName)
{
    const RgbPicture picture = test::quadrantPicture(400, 300);
    test::writeFileBytes(folder.file("w.jpg"), test::encodeTestWebp(picture));
    test::writeFileBytes(folder.file("p.jpg"), test::encodeTestPng(picture));
    test::writeFileBytes(folder.file("h.jpeg"), test::encodeTestHeif(picture));
    test::writeFileBytes(folder.file("j.png"), test::encodeTestJpeg(picture));
    // A real JPEG under a less common extension; its result is checked by size, not by colours.
    test::writeTestJpeg(folder.file("k.jfif"), 40, 30);

    const Outcome outcome =
        runBatch({folder.path(), "w.jpg", "p.jpg", "h.jpeg", "j.png", "k.jfif"});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Each of the four photos named as the wrong format must decode to the same quadrant
        // picture.
        EXPECT_LT(test::quadrantError(test::decodeTestJpeg(test::readFileBytes(result(n)))), 16);
    }
    EXPECT_EQ(test::jpegSize(result(5)), fitted(40, 30));

    test::writeFileBytes(folder.file("notes.jpg"), {'n', 'o', 't', 'e', 's'});
    const Outcome failed = runBatch({folder.path(), "notes.jpg"});
    // Bytes of no known format are handed to the reader named by the extension, here JPEG.
    EXPECT_EQ(failed.err, "druvenke-batch: photo 1 \"notes.jpg\" failed:\nJPEG error #53.\n");
}

// As make -k: a script converting hundreds of photos is not stopped by one bad one.
TEST_F(DruvenkeBatch, KeepGoingConvertsPastAFailedPhotoIntoConsecutiveResults)
{
    // bad.jpg is named twice and fails twice under its own photo numbers 2 and 4. The results are
    // still numbered without gaps, so c.bmp becomes result 2.
    test::writeFileBytes(folder.file("bad.jpg"), {'x'});
    for (const char* option : {"-k", "--keep-going"}) {
        SCOPED_TRACE(option);
        std::filesystem::remove_all(folder.file("Foto per Tarvoleni"));
        const Outcome outcome =
            runBatch({option, "-j", "2", folder.path(), "b.jpg", "bad.jpg", "c.bmp", "bad.jpg"});

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "Konverimi mbaroi per 2 fotografi.\n");
        EXPECT_EQ(outcome.err, "druvenke-batch: photo 2 \"bad.jpg\" failed:\nJPEG error #53.\n"
                               "druvenke-batch: photo 4 \"bad.jpg\" failed:\nJPEG error #53.\n"
                               "druvenke-batch: 2 photos were not converted: \"bad.jpg\", "
                               "\"bad.jpg\"\n");
        EXPECT_EQ(test::jpegSize(result(1)), fitted(40, 30));
        EXPECT_EQ(test::jpegSize(result(2)), fitted(50, 20));
        EXPECT_FALSE(std::filesystem::exists(result(3)));
    }
    // Without it, the first failure ends the run, as before.
    std::filesystem::remove_all(folder.file("Foto per Tarvoleni"));
    // Without -k, photo 1 is written and nothing after it, and stdout gets no summary line.
    const Outcome stopped = runBatch({folder.path(), "b.jpg", "bad.jpg", "c.bmp"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.out, "");
    EXPECT_TRUE(std::filesystem::exists(result(1)));
    EXPECT_FALSE(std::filesystem::exists(result(2)));
}

// The folder's order is the results' numbering: numbers by value, as file managers list them.
TEST_F(DruvenkeBatch, AFolderConvertsInTheOrderNumbersHave)
{
    TempFolder photos;
    // The names are chosen so that byte order and numeric order differ: "photo 10" comes before
    // "photo 2" byte by byte. The width tells each photo's result apart, and the expected order is
    // 9, 10, 20, 100.
    const std::pair<const char*, int> widths[] = {
        {"photo 10.jpg", 100}, {"photo 2.jpg", 20}, {"photo 1.jpg", 10}, {"IMG_9.jpg", 9}};
    for (const auto& [name, width] : widths)
        test::writeTestJpeg(photos.file(name), width, 8);

    EXPECT_EQ(runBatch({photos.path()}).exitCode, 0);

    const std::string output = photos.file("Foto per Tarvoleni/");
    const int expected[] = {9, 10, 20, 100};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(test::jpegSize(output + std::to_string(n) + ".jpg"), fitted(expected[n - 1], 8))
            << n;
}

TEST_F(DruvenkeBatch, ConvertsTheNamedPhotosInTheOrderGiven)
{
    // The named photos come in reverse listing order, and result 1 is c.bmp, so the order given
    // wins.
    const Outcome outcome = runBatch({"--quiet", "--jobs", "2", folder.path(), "c.bmp", "b.jpg"});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "Konverimi mbaroi per 2 fotografi.\n");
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
    // Usage errors exit with 2 and print the usage line; a failed run exits with 1, and help and
    // version exit with 0 on stdout. An empty FOLDER is not a usage error but a failed run.
    const Case cases[] = {
        {{""}, 1, "", "Zgjidh direktorine ...\n"},
        {{}, 2, "", "druvenke-batch: no FOLDER given\n" + kUsage},
        {{"--fast", folder.path()}, 2, "", "druvenke-batch: unknown option --fast\n" + kUsage},
        {{"--jobs", "0", folder.path()},
         2,
         "",
         "druvenke-batch: --jobs takes a number from 1 to 256, not \"0\"\n" + kUsage},
        {{"--jobs=257", folder.path()},
         2,
         "",
         "druvenke-batch: --jobs takes a number from 1 to 256, not \"257\"\n" + kUsage},
        {{"--jobs", "-3", folder.path()},
         2,
         "",
         "druvenke-batch: --jobs takes a number from 1 to 256, not \"-3\"\n" + kUsage},
        {{"--jobs"}, 2, "", "druvenke-batch: --jobs needs a number\n" + kUsage},
        {{"-x", folder.path()}, 2, "", "druvenke-batch: unknown option -x\n" + kUsage},
        {{folder.path(), "../b.jpg"},
         2,
         "",
         "druvenke-batch: not a bare file name: \"../b.jpg\"\n" + kUsage},
        {{"--help"}, 0, kUsage, ""},
        {{"-h"}, 0, kUsage, ""},
        {{"--version"}, 0, "druvenke-batch " DRUVENKE_VERSION "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = runBatch(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        // Only the start of stdout is compared, so help text after the usage line is allowed;
        // where no start is expected, stdout must be empty.
        EXPECT_EQ(outcome.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) {
            EXPECT_EQ(outcome.out, "");
        }
        EXPECT_EQ(outcome.err, c.err);
    }
    // None of these cases may create the results folder.
    EXPECT_FALSE(std::filesystem::exists(folder.file("Foto per Tarvoleni")));

    // An earlier run's results given as the folder: refused, and nothing made inside.
    const std::string results = folder.file("Foto per Tarvoleni");
    std::filesystem::create_directory(results);
    test::writeTestJpeg(results + "/1.jpg", 40, 30);
    // The results folder itself, given as the source, is refused with exit code 1, and no results
    // folder is made inside it.
    const Outcome outcome = runBatch({results});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, resultsAsSourcesText(results + "/") + ".\n");
    EXPECT_FALSE(std::filesystem::exists(results + "/Foto per Tarvoleni"));
}

TEST_F(DruvenkeBatch, ChecksEveryNameBeforeWritingAnything)
{
    // A FIFO, a dangling link, a link to b.jpg and a directory, all under photo names.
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
        {{"b.jpg", "a.JPG", "zz.jpg"},
         "druvenke-batch: photo 3 \"zz.jpg\" failed:\n" + noSuchFile("zz.jpg")},
        {{"gone.jpg", "b.jpg"},
         "druvenke-batch: photo 1 \"gone.jpg\" failed:\n" + noSuchFile("gone.jpg")},
        {{"b.jpg", "dangling.jpg"},
         "druvenke-batch: photo 2 \"dangling.jpg\" failed:\n" + noSuchFile("dangling.jpg")},
        {{"b.jpg", "album.jpg"},
         "druvenke-batch: photo 2 \"album.jpg\" failed:\n" +
             cannotOpenText(folder.file("album.jpg"), EISDIR) + ".\n"},
        // Checked without opening it, so the check cannot hang on it either.
        {{"b.jpg", "pipe.jpg"},
         "druvenke-batch: photo 2 \"pipe.jpg\" failed:\n" +
             cannotOpenText(folder.file("pipe.jpg"), text::kNotRegularFile) + ".\n"},
    };
    // Even when the bad name comes third, the run fails before converting b.jpg, and the results
    // folder is never created.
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
    // A file given as FOLDER fails as an invalid name. A control character in the folder's name is
    // shown escaped, as \x1B, on the folder line.
    std::vector<Case> cases = {
        {{folder.file("gone")}, folder.file("gone"), "File not found.\n"},
        {{folder.file("gone"), "b.jpg"}, folder.file("gone"), "File not found.\n"},
        {{"--", file}, file, "Invalid filename.\n"},
        {{folder.file("ctl\x1b[2J")}, folder.file("ctl\\x1B[2J"), "File not found.\n"},
    };
    // Permissions do not bind root.
    TempFolder locked;
    // Root is left out, since mode 0 would not keep it out of the folder.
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

        // The pty's slave end becomes the program's stderr, so the program sees a terminal there.
        const Outcome outcome = runBatch(args, slave);
        ::close(slave);
        const std::string terminal = readAll(master);
        ::close(master);

        EXPECT_EQ(outcome.exitCode, 0);
        if (quiet) {
            EXPECT_EQ(terminal, "");
        } else {
            // The bar's last state shows both photos done.
            EXPECT_NE(terminal.find("] 2/2 100%"), std::string::npos) << terminal;
        }
    }
}

TEST_F(DruvenkeBatch, HostileSourcesFailAtOnceWithLittleMemory)
{
    // pipe.jpg, zero.jpg and folder.jpg are refused by the name check before anything is written.
    // The others are refused while being decoded, after b.jpg has already converted, which is why
    // upFront decides whether result 1 exists.
    ASSERT_EQ(::mkfifo(folder.file("pipe.jpg").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.file("zero.jpg").c_str()), 0);
    std::filesystem::create_directory(folder.file("folder.jpg"));
    // 4 GiB that take no room on disk.
    test::writeFileBytes(folder.file("sparse.jpg"),
                         test::encodeTestJpeg(test::photoLikePicture(8, 8)));
    // Growing the file leaves a 4 GiB tail that takes no room on disk; it fails on the memory
    // budget.
    std::filesystem::resize_file(folder.file("sparse.jpg"), std::uintmax_t{4} << 30);
    test::writeFileBytes(folder.file("huge.jpg"), test::hugeProgressiveJpeg(16384, 16384, true));
    test::writeFileBytes(folder.file("scans.jpg"), test::manyScansJpeg(10000));
    test::writeFileBytes(folder.file("rle8.bmp"), test::endOfBitmapOnly(8));
    test::writeFileBytes(folder.file("rle4.bmp"), test::endOfBitmapOnly(4));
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
        {"rle8.bmp", text::kBitmapTooShort, false},
        {"rle4.bmp", text::kBitmapTooShort, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runBatch({folder.path(), "b.jpg", c.name});

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, photoFailed(2, c.name, c.text));
        // Far below what any of them would take unchecked (1.5 GiB and more).
        EXPECT_LT(outcome.peakKilobytes, 256 * 1024);
        // Only photos that fail while converting leave result 1 behind.
        EXPECT_EQ(std::filesystem::exists(result(1)), !c.upFront);
        EXPECT_FALSE(std::filesystem::exists(result(2)));
        std::filesystem::remove_all(folder.file("Foto per Tarvoleni"));
    }
}

TEST_F(DruvenkeBatch, DamagedPhotosAndIgnoredProfilesConvertWithAWarningNamingThem)
{
    // Cut in half, the JPEG converts with a "Premature end" warning; 500 bytes of 'x' as an ICC
    // profile are ignored with a warning of their own.
    std::vector<std::uint8_t> cut = test::encodeTestJpeg(test::photoLikePicture(64, 48));
    cut.resize(cut.size() / 2);
    test::JpegOptions notAProfile;
    notAProfile.iccProfile.assign(500, 'x');
    std::vector<std::uint8_t> cutAndNotAProfile =
        test::encodeTestJpeg(test::photoLikePicture(64, 48), notAProfile);
    cutAndNotAProfile.resize(cutAndNotAProfile.size() / 2);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string err;
    };
    const std::string ignored = ": colour profile ignored: not a valid ICC profile\n";
    const std::string premature = ": Premature end of JPEG file\n";
    // For both.jpg the profile warning comes first, then the one about the cut.
    const Case cases[] = {
        {"cut.jpg", cut, "druvenke-batch: warning: photo 2 \"cut.jpg\"" + premature},
        {"x.jpg", test::encodeTestJpeg(test::photoLikePicture(64, 48), notAProfile),
         "druvenke-batch: warning: photo 2 \"x.jpg\"" + ignored},
        {"both.jpg", cutAndNotAProfile,
         "druvenke-batch: warning: photo 2 \"both.jpg\"" + ignored +
             "druvenke-batch: warning: photo 2 \"both.jpg\"" + premature},
        // 3.6 MB of empty profile pieces, which once took minutes.
        {"pieces.jpg",
         test::emptyProfilePieces(test::encodeTestJpeg(test::photoLikePicture(64, 48)), 200000),
         "druvenke-batch: warning: photo 2 \"pieces.jpg\": colour profile ignored: its pieces "
         "in the file do not fit together\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFileBytes(folder.file(c.name), c.bytes);

        const Outcome outcome = runBatch({folder.path(), "b.jpg", c.name});

        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "Konverimi mbaroi per 2 fotografi.\n");
        // The damaged photo still gives a result at its full fitted size.
        EXPECT_EQ(test::jpegSize(result(2)), fitted(64, 48));
    }
}

TEST_F(DruvenkeBatch, PutsAwayAnEarlierLongerRunsResultsAndSaysSoOnStderr)
{
    struct Case {
        const char* what;
        bool trashUsable;
        std::vector<std::string> names;
        int exitCode;
        std::string out;
        std::string err;
        int leftInFolder;
    };
    const std::string twoDone = "Konverimi mbaroi per 2 fotografi.\n";
    const Case cases[] = {
        {"to the Trash",
         true,
         {"b.jpg", "c.bmp"},
         0,
         twoDone,
         "druvenke-batch: 4 fotografi te meparshme u hodhen ne kosh.\n",
         2},
        {"no Trash",
         false,
         {"b.jpg", "c.bmp"},
         0,
         twoDone,
         "druvenke-batch: 4 fotografi te meparshme mbeten ne dosje.\n",
         6},
        {"a failed run",
         true,
         {"b.jpg", "zz.jpg"},
         1,
         "",
         "druvenke-batch: photo 2 \"zz.jpg\" failed:\nCannot open file \"" + folder.file("zz.jpg") +
             "\". No such file or directory.\n",
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.file("Foto per Tarvoleni"));
        std::filesystem::create_directory(folder.file("Foto per Tarvoleni"));
        // Six results from an earlier run, dated an hour back, while this run makes only two.
        for (int n = 1; n <= 6; ++n) {
            test::writeTestJpeg(result(n), 10, 10);
            test::setModified(result(n), test::secondsFromNow(-3600));
        }
        if (c.trashUsable)
            trash.empty();
        else
            trash.block();
        std::vector<std::string> args{"--quiet", folder.path()};
        args.insert(args.end(), c.names.begin(), c.names.end());

        const Outcome outcome = runBatch(args);

        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(std::distance(
                      std::filesystem::directory_iterator(folder.file("Foto per Tarvoleni")), {}),
                  c.leftInFolder);
        // Each moved file becomes one Trash entry: 4 in the first case, none when the Trash is
        // blocked, and none after the failed run, which leaves all 6 in the folder.
        EXPECT_EQ(trash.entries().size(), c.trashUsable ? 6u - c.leftInFolder : 0u);
        trash.empty();
    }
}

// Every result above the count is an earlier run's, however its time stamp came to lie in
// the future; and a relative XDG_DATA_HOME is no data folder: the Trash goes by the home.
TEST_F(DruvenkeBatch, EarlierResultsGoWhateverTheirTimeAndARelativeDataHomeIsIgnored)
{
    std::filesystem::create_directory(folder.file("Foto per Tarvoleni"));
    for (int n = 1; n <= 4; ++n)
        test::writeTestJpeg(result(n), 10, 10);
    // Result 3 is dated a day ahead, but it is still put away, because it is above this run's
    // count of 2.
    test::setModified(result(3), test::secondsFromNow(24 * 3600));
    const std::string homeTrash = trash.home() + "/.local/share/Trash";
    std::filesystem::remove_all(homeTrash);

    // env starts the program in the source folder with a relative XDG_DATA_HOME, so a Trash made
    // there would appear as folder/relative-data, which must not exist.
    const Outcome outcome =
        Batch({"--quiet", folder.path(), "b.jpg", "c.bmp"}, -1,
              {"env", "--chdir=" + folder.path(), "XDG_DATA_HOME=relative-data"})
            .outcome();

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "druvenke-batch: 2 fotografi te meparshme u hodhen ne kosh.\n");
    EXPECT_EQ(test::namesIn(homeTrash + "/files"), (std::vector<std::string>{"3.jpg", "4.jpg"}));
    EXPECT_EQ(test::namesIn(homeTrash + "/info"),
              (std::vector<std::string>{"3.jpg.trashinfo", "4.jpg.trashinfo"}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("relative-data")));
    EXPECT_EQ(test::namesIn(folder.file("Foto per Tarvoleni")),
              (std::vector<std::string>{"1.jpg", "2.jpg"}));
    std::filesystem::remove_all(homeTrash);
}

TEST_F(DruvenkeBatch, ControlCharactersInNamesComeOutEscaped)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    // A lone 0x9B is not valid UTF-8 and is escaped byte by byte; valid UTF-8 letters such as ë
    // are left as they are.
    const Case cases[] = {
        {"red\x1b[31m.jpg", "red\\x1B[31m.jpg"},
        {"title\x1b]0;owned\x07.jpg", "title\\x1B]0;owned\\x07.jpg"},
        {"line\nbreak.jpg", "line\\x0Abreak.jpg"},
        {"c1\xc2\x9b"
         "2J.jpg",
         "c1\\xC2\\x9B2J.jpg"},  // CSI as a C1 control
        {"latin1\x9b"
         "2J.jpg",
         "latin1\\x9B2J.jpg"},                               // CSI in an 8-bit terminal
        {"Pamje nga Shkodër.jpg", "Pamje nga Shkodër.jpg"},  // letters stay as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Fifty bytes of 'x' fail as a JPEG, so each name shows up in a failure heading.
        test::writeFileBytes(folder.file(c.name), std::vector<std::uint8_t>(50, 'x'));

        const Outcome outcome = runBatch({folder.path(), c.name});

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, photoFailed(1, c.shown, "JPEG error #53"));
        ::unlink(folder.file(c.name).c_str());
    }
    // The escaping also applies to the path inside the cannot-open message.
    const Outcome missing = runBatch({folder.path(), "gone\x1b[2J.jpg"});
    EXPECT_EQ(missing.err, photoFailed(1, "gone\\x1B[2J.jpg",
                                       "Cannot open file \"" + folder.file("gone\\x1B[2J.jpg") +
                                           "\". No such file or directory"));
}

}  // namespace
}  // namespace druvenke
