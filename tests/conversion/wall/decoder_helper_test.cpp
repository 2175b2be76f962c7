// The decoder helper as the engine runs it: one a thread, kept while the thread lives, a fresh
// child for each request that ends with it, shut in within its limits, and unable to take back
// the memory it shares with the engine.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

#include "conversion/photos/photo_conversion.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/photos/photo_readers.h"
#include "conversion/run/run_request.h"
#include "conversion/wall/exchange_memory.h"
#include "conversion/wall/walled_format.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/error_text.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/hostile_heif.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/resident_memory.h"
#include "tests/support/tiff_fixture.h"

namespace druvenke {
namespace {

constexpr const char* kConverted = "(no error)";

// The photo converted on this thread, as a run's worker converts it; its error text.
std::string convert(const std::string& name, test::Bytes bytes)
{
    return test::errorOf([&] {
        RgbPicture canvas;
        ReaderMemory memory;
        convertOnto(*photoFormatFor(name).open(bytes.data(), bytes.size()), 100, kResultBox, canvas,
                    memory);
    });
}

test::Bytes photo()
{
    return test::encodeTestPng(test::photoLikePicture(64, 48));
}

TEST(DecoderHelper, OneAThreadKeptFromPhotoToPhoto)
{
    ASSERT_EQ(convert("a.png", photo()), kConverted);
    const pid_t helper = wall::helperProcess();
    ASSERT_GT(helper, 0);
    EXPECT_EQ(convert("b.webp", test::encodeTestWebp(test::photoLikePicture(64, 48))), kConverted);
    EXPECT_EQ(convert("c.png", photo()), kConverted);
    EXPECT_EQ(wall::helperProcess(), helper);

    pid_t other = 0;
    std::thread([&] {
        convert("d.png", photo());
        other = wall::helperProcess();
    }).join();
    EXPECT_GT(other, 0);
    EXPECT_NE(other, helper);

    // A reader's own refusal leaves the helper as it was.
    EXPECT_EQ(convert("e.png", test::Bytes(300, 'x')).rfind("PNG error: ", 0), 0u);
    EXPECT_EQ(wall::helperProcess(), helper);
}

// The helper holds one photo open at a time: a photo opened before another, which its reader
// refused, is opened there again to be decoded.
TEST(DecoderHelper, APhotoOpenedBeforeAnotherStillDecodes)
{
    test::Bytes first = photo();
    const std::unique_ptr<OpenedPhoto> opened =
        photoFormatFor("a.png").open(first.data(), first.size());
    test::Bytes refused(300, 'x');
    EXPECT_EQ(test::errorOf([&] {
                  photoFormatFor("b.png").open(refused.data(), refused.size());
              }).rfind("PNG error: ", 0),
              0u);
    RgbPicture canvas;
    ReaderMemory memory;
    EXPECT_EQ(test::errorOf([&] { convertOnto(*opened, 100, kResultBox, canvas, memory); }),
              kConverted);
    EXPECT_EQ(canvas.width, 640);
}

// Each request is taken by a child of its own, which is gone before the next one starts: a
// grid whose canvas is far beyond its stated size runs its child out of memory, and the next
// photo converts in a fresh child of the same helper.
TEST(DecoderHelper, EachRequestInAFreshChildThatIsGoneBeforeTheNext)
{
    ASSERT_EQ(convert("a.png", photo()), kConverted);
    const pid_t helper = wall::helperProcess();
    const pid_t first = wall::helperLastChild();
    EXPECT_EQ(convert("canvas.heic", test::heifLocatedTwice())
                  .rfind(formatErrorText("HEIF", "the photo needs more than "), 0),
              0u);
    const pid_t failed = wall::helperLastChild();
    EXPECT_EQ(convert("b.png", photo()), kConverted);
    const pid_t last = wall::helperLastChild();
    EXPECT_EQ(wall::helperProcess(), helper);
    EXPECT_NE(first, failed);
    EXPECT_NE(failed, last);
    for (const pid_t child : {first, failed}) {
        EXPECT_EQ(::kill(child, 0), -1) << child;
        EXPECT_EQ(errno, ESRCH);
    }
}

// A helper killed while it waits for a request costs the next photo nothing.
TEST(DecoderHelper, AHelperThatEndedWhileIdleIsStartedAfresh)
{
    const test::TempFolder folder;
    const std::string path = folder.file("a.png");
    test::writeFileBytes(path, photo());
    const auto fromFile = [&] {
        return test::errorOf([&] {
            const SourceFile file(path);
            ByteBuffer bytes;
            RgbPicture canvas;
            ReaderMemory memory;
            convertOnto(*photoFormatFor(path).openFile(file, bytes), 100, kResultBox, canvas,
                        memory);
        });
    };
    ASSERT_EQ(fromFile(), kConverted);
    const pid_t helper = wall::helperProcess();
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    // Dead, and left for the engine to reap.
    siginfo_t ended{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(helper), &ended, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(fromFile(), kConverted);
    EXPECT_NE(wall::helperProcess(), helper);
}

// Behind the wall or in the process, a photo comes out the same bytes: the helper converts
// the averaged picture to sRGB before the stretch, which only picks pixels, and gives rows
// it need not convert as they come; a bitmap pre-converts there, and a JPEG is turned and
// converted from its profile as it is in the process.
TEST(DecoderHelper, ResultsAndPreviewsAreTheSameBytesAsInTheProcess)
{
    const RgbPicture picture = test::photoLikePicture(900, 600);
    test::PngOptions profiled;
    profiled.iccProfile = test::displayP3Profile();
    test::PngOptions wide = profiled;
    wide.bitDepth = 16;
    test::WebpOptions alpha;
    alpha.alpha.assign(900 * 600, 100);
    test::HeifOptions turned;
    turned.rotation = 6;
    test::JpegOptions turnedJpeg;
    turnedJpeg.orientation = 6;
    turnedJpeg.iccProfile = test::displayP3Profile();
    test::JpegOptions progressive = turnedJpeg;
    progressive.progressive = true;
    const test::BitmapForm version5{"v5-24", 124, 24, 0, {}, false};
    const test::BitmapForm palette{"pal8", 40, 8, 0, {}, false};
    test::Bytes cut = test::encodeBitmap(picture, {"24", 40, 24, 0, {}, false});
    cut.resize(cut.size() * 2 / 3);
    const std::pair<const char*, test::Bytes> photos[] = {
        {"a.png", test::encodeTestPng(picture)},
        {"profiled.png", test::encodeTestPng(picture, profiled)},
        {"wide.png", test::encodeTestPng(picture, wide)},
        {"alpha.webp", test::encodeTestWebp(picture, alpha)},
        {"turned.heic", test::encodeTestHeif(picture, turned)},
        {"a.tif", test::encodeTestTiff(picture, {})},
        {"turned.jpg", test::encodeTestJpeg(picture, turnedJpeg)},
        {"progressive.jpg", test::encodeTestJpeg(picture, progressive)},
        {"profiled.bmp", test::withEmbeddedProfile(test::encodeBitmap(picture, version5),
                                                   test::displayP3Profile())},
        {"palette.bmp", test::encodeBitmap(test::knownColours(900, 600, 8), palette)},
        {"cut.bmp", cut},
    };
    const test::TempFolder folder;
    for (auto [name, bytes] : photos) {
        SCOPED_TRACE(name);
        RgbPicture walled;
        RgbPicture fromFile;
        RgbPicture own;
        ReaderMemory memory;
        std::vector<std::string> walledWarnings;
        std::vector<std::string> ownWarnings;
        convertOnto(*photoFormatFor(name).open(bytes.data(), bytes.size()), 100, kResultBox, walled,
                    memory, &walledWarnings);
        test::writeFileBytes(folder.file(name), bytes);
        const SourceFile file(folder.file(name));
        ByteBuffer notRead;
        convertOnto(*photoFormatFor(name).openFile(file, notRead), 100, kResultBox, fromFile,
                    memory);
        EXPECT_TRUE(fromFile.pixels == walled.pixels);
        // The helper read it from the file itself.
        EXPECT_EQ(notRead.size(), 0u);
        convertOnto(*inProcessFormatFor(name).open(bytes.data(), bytes.size()), 100, kResultBox,
                    own, memory, &ownWarnings);
        EXPECT_EQ(walled.width, own.width);
        EXPECT_TRUE(walled.pixels == own.pixels);
        EXPECT_EQ(walledWarnings, ownWarnings);
        EXPECT_TRUE(
            photoFormatFor(name).open(bytes.data(), bytes.size())->preview(256).picture.pixels ==
            inProcessFormatFor(name).open(bytes.data(), bytes.size())->preview(256).picture.pixels);
    }
    // The cut bitmap's warning, which its pre-conversion gave in the helper.
    std::vector<std::string> warnings;
    test::Bytes bytes = cut;
    RgbPicture canvas;
    ReaderMemory memory;
    convertOnto(*photoFormatFor("cut.bmp").open(bytes.data(), bytes.size()), 100, kResultBox,
                canvas, memory, &warnings);
    EXPECT_EQ(warnings, std::vector<std::string>{"Bitmap data is cut short"});
}

// The run's intermediate quality goes with the request: the helper pre-converts a bitmap at
// it, as the process would.
TEST(DecoderHelper, BitmapsPreConvertAtTheRunsQuality)
{
    test::Bytes bitmap =
        test::encodeBitmap(test::photoLikePicture(300, 200), {"24", 40, 24, 0, {}, false});
    const auto converted = [&](const PhotoFormat& format, int quality) {
        RgbPicture canvas;
        ReaderMemory memory;
        convertOnto(*format.open(bitmap.data(), bitmap.size()), quality, kResultBox, canvas,
                    memory);
        return canvas.pixels;
    };
    const PhotoFormat& walled = photoFormatFor("a.bmp");
    const PhotoFormat& own = inProcessFormatFor("a.bmp");
    EXPECT_TRUE(converted(walled, 30) == converted(own, 30));
    EXPECT_FALSE(converted(walled, 30) == converted(walled, 100));
    EXPECT_EQ(test::errorOf([&] { converted(walled, 0); }),
              test::errorOf([&] { converted(own, 0); }));
    EXPECT_EQ(test::errorOf([&] { converted(walled, 0); }), "Range check error");
}

// The most this process has held since the last call, and a fresh start for the next one.
std::size_t peakSinceLast()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t kilobytes = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            kilobytes = std::stoul(line.substr(6));
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    return kilobytes << 10;
}

// An RLE bitmap of size x size pixels in bands of its two colours: a few bytes a row.
test::Bytes rleBitmap(int size)
{
    test::Bytes data;
    for (int y = 0; y < size; ++y) {
        const std::uint8_t colour = (y / 64) % 2;
        for (int left = size; left > 0; left -= 255)
            data.insert(data.end(), {static_cast<std::uint8_t>(std::min(left, 255)), colour});
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    return test::bitmapWithData({"rle8", 40, 8, 1, {}, false}, size, size,
                                {{200, 40, 40}, {40, 40, 200}}, data);
}

// A photo's decoding holds its memory in the helper, never here: a bitmap of 150 KB whose
// picture takes 48 MB, and a progressive JPEG whose coefficients take 36 MB, leave this
// process with what it holds of the answer and the canvas.
TEST(DecoderHelper, APhotosDecodingMemoryIsTheHelpersNotTheProcesss)
{
    test::JpegOptions progressive;
    progressive.progressive = true;
    const std::pair<const char*, test::Bytes> photos[] = {
        {"bands.bmp", rleBitmap(4096)},
        {"progressive.jpg", test::encodeTestJpeg(test::photoLikePicture(4000, 3000), progressive)},
    };
    for (auto [name, bytes] : photos) {
        SCOPED_TRACE(name);
        RgbPicture canvas;
        ReaderMemory memory;
        const std::unique_ptr<OpenedPhoto> photo =
            photoFormatFor(name).open(bytes.data(), bytes.size());
        peakSinceLast();
        const std::size_t before = test::residentBytes();
        EXPECT_EQ(test::errorOf([&] { convertOnto(*photo, 100, kResultBox, canvas, memory); }),
                  kConverted);
        EXPECT_LT(peakSinceLast(), before + (std::size_t{12} << 20));
        EXPECT_EQ(canvas.height, 480);
    }
}

// What /proc says of the helper running for this thread.
std::string procText(const std::string& file)
{
    std::ifstream in("/proc/" + std::to_string(wall::helperProcess()) + "/" + file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DecoderHelper, RunsShutInWithinItsLimits)
{
    ASSERT_EQ(convert("a.png", photo()), kConverted);
    const std::string status = procText("status");
    EXPECT_NE(status.find("NoNewPrivs:\t1\n"), std::string::npos) << status;
    EXPECT_NE(status.find("Seccomp:\t2\n"), std::string::npos) << status;
    // Never root, and no capability to be had.
    EXPECT_EQ(status.find("Uid:\t0\t"), std::string::npos) << status;
    EXPECT_NE(status.find("CapEff:\t0000000000000000\n"), std::string::npos) << status;
    EXPECT_NE(status.find("CapBnd:\t0000000000000000\n"), std::string::npos) << status;
    // Nothing of the program's environment.
    EXPECT_EQ(procText("environ").find("PATH="), std::string::npos);
    const std::string limits = procText("limits");
#if defined(__SANITIZE_ADDRESS__)
    // And the pipe the sanitizers probe memory with.
    const char* openFiles = "Max open files            8                    8";
#else
    // Two more while a request's child socket and photo file are received.
    const char* openFiles = "Max open files            6                    6";
#endif
    for (const char* line : {"Max file size             0                    0",
                             "Max stack size            8388608              8388608",
                             "Max core file size        0                    0", openFiles})
        EXPECT_NE(limits.find(line), std::string::npos) << line << "\n" << limits;
#if !defined(__SANITIZE_ADDRESS__)
    // Its data, as the last request was given, under a ceiling it cannot raise.
    EXPECT_EQ(limits.find("Max data size             unlimited"), std::string::npos) << limits;
#endif
    // Its standard input is its socket; nothing beyond its four files.
    EXPECT_EQ(::access(("/proc/" + std::to_string(wall::helperProcess()) + "/fd/4").c_str(), F_OK),
              -1);
}

// The run hands the helper a photo's open file. A reader mends a cut file's bytes in its own
// copy, never on disk; and the helper keeps no file once it has mapped it.
TEST(DecoderHelper, APhotoSentAsItsFileIsLeftAsItWas)
{
    const test::TempFolder folder;
    test::Bytes cut = test::encodeTestPng(test::photoLikePicture(300, 200));
    cut.resize(cut.size() * 2 / 3);
    const std::string path = folder.file("cut.png");
    test::writeFileBytes(path, cut);
    std::vector<std::string> warnings;
    EXPECT_EQ(test::errorOf([&] {
                  const SourceFile file(path);
                  ByteBuffer bytes;
                  RgbPicture canvas;
                  ReaderMemory memory;
                  convertOnto(*photoFormatFor(path).openFile(file, bytes), 100, kResultBox, canvas,
                              memory, &warnings);
              }),
              kConverted);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("PNG data damaged: ", 0), 0u) << warnings[0];
    EXPECT_TRUE(test::readFileBytes(path) == cut);
    EXPECT_EQ(::access(("/proc/" + std::to_string(wall::helperProcess()) + "/fd/4").c_str(), F_OK),
              -1);
}

// A file cut short once its photo was opened ends the helper where it reads what is gone: that
// photo fails, named, and the next one converts.
TEST(DecoderHelper, AFileCutShortWhileItsPhotoIsOpenFailsThatPhotoOnly)
{
    const test::TempFolder folder;
    const std::string path = folder.file("a.png");
    test::writeFileBytes(path, test::encodeTestPng(test::photoLikePicture(1200, 900)));
    const SourceFile file(path);
    ByteBuffer bytes;
    const std::unique_ptr<OpenedPhoto> opened = photoFormatFor(path).openFile(file, bytes);
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    RgbPicture canvas;
    ReaderMemory memory;
    EXPECT_EQ(test::errorOf([&] { convertOnto(*opened, 100, kResultBox, canvas, memory); }),
              formatErrorText("PNG", decoderStoppedText(SIGBUS)));
    EXPECT_EQ(convert("b.png", photo()), kConverted);
}

// A regular file that can be read but not mapped (a kernel attribute, given by name or by a
// link) fails as its bytes do when read, not as a photo too large for the helper's memory.
TEST(DecoderHelper, AFileThatCannotBeMappedFailsAsItsBytesDo)
{
    std::string path;
    for (const char* candidate : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state",
                                  "/sys/kernel/uevent_seqnum"}) {
        if (::access(candidate, R_OK) == 0 && fileSizeOf(candidate) > 0) {
            path = candidate;
            break;
        }
    }
    if (path.empty())
        GTEST_SKIP() << "no readable kernel attribute file";
    const PhotoFormat& png = photoFormatFor("a.png");
    const std::string fromBytes = test::errorOf([&] {
        ByteBuffer bytes;
        readWholeFile(path, bytes);
        png.open(bytes.data(), bytes.size());
    });
    ASSERT_NE(fromBytes, kConverted);
    EXPECT_EQ(test::errorOf([&] {
                  const SourceFile file(path);
                  ByteBuffer bytes;
                  png.openFile(file, bytes);
              }),
              fromBytes);
}

// The engine reads answers from the memory it shares with the helper: were the helper able to
// shrink it, the engine would fault on pages that are gone.
TEST(ExchangeMemory, CannotBeShrunkOnceShared)
{
    wall::ExchangeMemory exchange;
    ASSERT_TRUE(exchange.reserve(1 << 20));
    EXPECT_TRUE(exchange.reserve(2 << 20));
    EXPECT_EQ(::ftruncate(exchange.fd(), 4096), -1);
    EXPECT_EQ(errno, EPERM);
    exchange.data()[(2 << 20) - 1] = 1;
}

}  // namespace
}  // namespace druvenke
