/*
 * Helpers for the benchmarks: timers for wall time, this process's processor time and getrusage
 * counters; generated test photos; the floor, which is libjpeg-turbo's decoding and encoding of a
 * photo with no resampling; and running a command as a child process to measure it. A bitmap's
 * floor first encodes its rows into a JPEG intermediate, then goes the way a JPEG photo's floor
 * goes. launchProcess starts this program again with --launch; that copy goes through launchMode,
 * runs the command with runProcess and prints six numbers on a pipe that launchProcess reads back.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

#include "conversion/base/rgb_picture.h"
#include "conversion/files/file_io.h"
#include "conversion/run/run_request.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/wall/walled_format.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/jpeg_test_support.h"

// posix_spawn takes the environment explicitly; passing environ gives each child this process's
// own.
extern char** environ;

namespace druvenke::bench {
namespace {

const test::BitmapForm kPlain24{"24", 40, 24, 0, {}, false};

// What libjpeg-turbo alone needs to turn a plain 24-bit bottom-up bitmap into the
// intermediate: its rows go in as they lie in the file (BGR, last row first), nothing is
// converted, and the encoding matches the writer's (quality 100, float DCT, 4:2:0).
void encodeBitmapRows(const std::vector<std::uint8_t>& bitmap, int width, int height,
                      const std::string& destination)
{
    // Bitmap rows are padded to a multiple of 4 bytes: width 1599 gives 4797 bytes, +3 = 4800, and
    // masking the low two bits keeps 4800.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    // Pixel rows start right after the 54 bytes of headers; nothing in the header is read, so the
    // bitmap must have the plain layout kPlain24 writes.
    const std::uint8_t* pixels = bitmap.data() + 54;
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The JPEG is built in memory and written in one go afterwards, so the file write stays a
    // single call.
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = static_cast<JDIMENSION>(width);
    codec.image_height = static_cast<JDIMENSION>(height);
    codec.input_components = 3;
    codec.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 100, TRUE);
    codec.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        // Bottom-up storage: scanline 0 of the JPEG is the file's last row, so row index runs
        // height-1 down to 0.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + stride * (height - 1 - codec.next_scanline));
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    // Written plainly, in place: the floor is libjpeg-turbo's work and one write.
    if (std::FILE* out = std::fopen(destination.c_str(), "wb")) {
        std::fwrite(buffer, 1, size, out);
        std::fclose(out);
    }
    // jpeg_mem_dest allocated the buffer; it outlives jpeg_destroy_compress and must be freed
    // here.
    std::free(buffer);
}

}  // namespace

double secondsFor(const std::function<void()>& work)
{
    // steady_clock is monotonic, so a clock change during the work cannot distort the wall time.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double processorSecondsFor(const std::function<void()>& work)
{
    // CLOCK_PROCESS_CPUTIME_ID sums every thread of this process, not children it spawns.
    timespec start{}, end{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    // Seconds and nanoseconds are subtracted apart; a negative nanosecond difference is offset by
    // the extra whole second.
    return static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
}

namespace {

wall::ProcessUsage difference(const wall::ProcessUsage& after, const wall::ProcessUsage& before)
{
    // Subtracts counter by counter; only the four counters named here are carried over.
    wall::ProcessUsage used;
    used.processorSeconds = after.processorSeconds - before.processorSeconds;
    used.systemSeconds = after.systemSeconds - before.systemSeconds;
    used.minorFaults = after.minorFaults - before.minorFaults;
    used.majorFaults = after.majorFaults - before.majorFaults;
    return used;
}

wall::ProcessUsage ownUsage()
{
    // RUSAGE_SELF covers this process alone, not any child it has waited for.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return wall::usageOf(usage);
}

}  // namespace

WorkUsage usageFor(const std::function<void()>& work)
{
    // Both snapshots are taken before the work, so nothing the work does falls outside the
    // difference.
    const wall::ProcessUsage selfBefore = ownUsage();
    const wall::ProcessUsage helpersBefore = wall::helperUsage();
    WorkUsage usage;
    usage.seconds = secondsFor(work);
    usage.used = difference(ownUsage(), selfBefore);
    usage.helpers = difference(wall::helperUsage(), helpersBefore);
    // used ends up covering this process and the helpers together, while helpers still holds their
    // share on its own.
    usage.used += usage.helpers;
    return usage;
}

double median(std::vector<double> values)
{
    // The vector comes by value, so sorting leaves the caller's order as it was. Example: {3, 1,
    // 2, 4} sorts to 1, 2, 3, 4 and, being even, gives (2 + 3) / 2 = 2.5.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::size_t peakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss counts kibibytes on Linux, hence the factor 1024.
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

void floorWork(const std::string& path, int scaleDenom, int width, int height)
{
    // Decoding with scaleDenom lets libjpeg shrink during the DCT, the cheapest way to get near
    // the result size.
    const RgbPicture decoded = test::decodeTestJpeg(readWholeFile(path), scaleDenom, true);
    // The top-left of the decoded picture: real photo content of the result's size,
    // without any resampling.
    RgbPicture result(std::min(width, decoded.width), std::min(height, decoded.height));
    // The crop is bounded by the decoded size, so each copied row of result.stride() bytes lies
    // inside a decoded row.
    for (int y = 0; y < result.height; ++y)
        std::copy(decoded.row(y), decoded.row(y) + result.stride(), result.row(y));
    test::JpegOptions options;
    options.quality = 90;
    options.floatDct = true;
    // The encoded bytes are thrown away: only the encoding's cost counts.
    test::encodeTestJpeg(result, options);
}

void writePhotoLikeJpeg(const std::string& path, int width, int height, unsigned seed,
                        bool progressive, const std::vector<std::uint8_t>& profile)
{
    test::JpegOptions options;
    options.quality = 92;
    options.progressive = progressive;
    options.iccProfile = profile;
    RgbPicture picture = test::photoLikePicture(width, height, seed);
    // With a profile, the picture's colours are converted into it and the profile is embedded, as
    // a camera file carrying one would be.
    if (!profile.empty())
        picture = test::inProfile(picture, profile);
    test::writeFileBytes(path, test::encodeTestJpeg(picture, options));
}

std::string photoName(std::size_t index, const BenchPhoto& photo)
{
    return "photo" + std::to_string(index) + (photo.bitmap ? ".bmp" : ".jpg");
}

void writeBenchPhoto(const std::string& path, const BenchPhoto& photo, unsigned seed)
{
    if (!photo.bitmap) {
        writePhotoLikeJpeg(path, photo.width, photo.height, seed, photo.progressive);
        return;
    }
    // Bitmaps ignore the progressive flag; they are written in the kPlain24 form that
    // encodeBitmapRows reads.
    const RgbPicture picture = test::photoLikePicture(photo.width, photo.height, seed);
    test::writeFileBytes(path, test::encodeBitmap(picture, kPlain24));
}

void photoFloor(const std::string& path, const BenchPhoto& photo, const std::string& intermediate)
{
    // fitToBox yields both the decoder's scaling denominator and the final width and height within
    // kResultBox.
    const BoxFit fit = fitToBox(photo.width, photo.height, kResultBox.width, kResultBox.height);
    if (photo.bitmap)
        encodeBitmapRows(readWholeFile(path), photo.width, photo.height, intermediate);
    // For a bitmap the intermediate JPEG stands in for the photo, so both kinds end in the same
    // decode, crop and encode.
    floorWork(photo.bitmap ? intermediate : path, fit.scaleDenom, fit.width, fit.height);
}

namespace {

std::vector<char*> argumentsOf(const std::vector<std::string>& argv)
{
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    return arguments;
}

// Runs argv once, here; exits with 2 when it fails.
ProcessRun runProcess(const std::vector<std::string>& argv)
{
    std::vector<char*> arguments = argumentsOf(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to /dev/null so its output neither mixes with the report nor costs
    // terminal time.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    int status = -1;
    rusage usage{};
    run.seconds = secondsFor([&] {
        pid_t pid = 0;
        // wait4 returns the child's own rusage, kept apart from this process's figures.
        if (posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), environ) == 0)
            ::wait4(pid, &status, 0, &usage);
    });
    posix_spawn_file_actions_destroy(&actions);
    // If the spawn fails, status stays -1, which does not read as a normal exit, so that counts as
    // a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", arguments[0], status);
        std::exit(2);
    }
    const wall::ProcessUsage used = wall::usageOf(usage);
    run.processor = used.processorSeconds;
    run.system = used.systemSeconds;
    run.minorFaults = used.minorFaults;
    run.majorFaults = used.majorFaults;
    // ru_maxrss in kibibytes, turned into bytes as in peakResidentBytes.
    run.peak = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
    return run;
}

}  // namespace

ProcessRun launchProcess(const char* self, const std::vector<std::string>& argv)
{
    // The second argument "--launch" is what launchMode skips, together with argv[0], to find the
    // command.
    std::vector<std::string> launch{self, "--launch"};
    launch.insert(launch.end(), argv.begin(), argv.end());
    std::vector<char*> arguments = argumentsOf(launch);
    int pipeEnds[2];
    ProcessRun run;
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    bool ok = ::pipe(pipeEnds) == 0;
    if (ok) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        // The child needs only the write end, now its stdout; the read end is closed there.
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        ok = posix_spawn(&pid, self, &actions, nullptr, arguments.data(), environ) == 0;
        ::close(pipeEnds[1]);
        FILE* report = ::fdopen(pipeEnds[0], "r");
        // The six fields match launchMode's printf field by field; fewer than six read means
        // failure.
        ok = ok && report != nullptr &&
             std::fscanf(report, "%lf %lf %lf %" SCNu64 " %" SCNu64 " %zu", &run.seconds,
                         &run.processor, &run.system, &run.minorFaults, &run.majorFaults,
                         &run.peak) == 6;
        if (report != nullptr)
            std::fclose(report);
        int status = -1;
        // Reaping the child also confirms that runProcess in it did not exit with 2.
        ok = ok && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (!ok) {
        std::fprintf(stderr, "could not run %s\n", argv[0].c_str());
        std::exit(2);
    }
    return run;
}

int launchMode(int argc, char** argv)
{
    // argv[0] is this program and argv[1] "--launch"; the rest is the command to run.
    const ProcessRun run = runProcess(std::vector<std::string>(argv + 2, argv + argc));
    std::printf("%.6f %.6f %.6f %" PRIu64 " %" PRIu64 " %zu\n", run.seconds, run.processor,
                run.system, run.minorFaults, run.majorFaults, run.peak);
    return 0;
}

}  // namespace druvenke::bench
