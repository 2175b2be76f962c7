// Times a whole batch run over a folder of generated photos of mixed sizes (JPEG and BMP)
// against the sum of libjpeg-turbo's floors for the same photos, and the start of
// druvenke-batch as a whole process.
//
//   batch_benchmark [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <jpeglib.h>

#include "bench/bench_support.h"
#include "conversion/batch_run.h"
#include "conversion/bitmap_to_jpeg.h"
#include "conversion/file_io.h"
#include "conversion/fit_to_box.h"
#include "conversion/photo_listing.h"
#include "conversion/resize_to_box.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/jpeg_test_support.h"

extern char** environ;

using namespace druvenke;

namespace {

struct Photo {
    int width, height;
    bool bitmap;
};

// 2 to 24 megapixels, landscape and portrait; the bitmaps are kept smaller, as scanner
// output is, so that the set stays small on disk.
const Photo kPhotos[] = {
    {1600, 1200, false}, {2592, 1944, false}, {2448, 3264, false}, {4000, 3000, false},
    {4608, 3456, false}, {6000, 4000, false}, {1600, 1200, true},  {1944, 2592, true},
    {3264, 2448, true},
};

// A front end that shows nothing: the run's own cost is what is measured.
class SilentHost : public ConversionHost {
public:
    SilentHost(std::string folder, std::vector<std::string> names)
        : folder_(std::move(folder)), names_(std::move(names)) {}
    std::string lDir() const override { return folder_; }
    std::string listFolder() const override { return folder_; }
    int itemCount() const override { return static_cast<int>(names_.size()); }
    std::string itemName(int i) const override { return names_[static_cast<std::size_t>(i)]; }
    bool itemSelected(int) const override { return true; }
    int selectedCount() const override { return itemCount(); }
    void setGaugePosition(int) override {}
    void setGaugeMaximum(int) override {}
    void detachTreeNotification() override {}
    void repaintTree() override {}
    void showMessage(const std::string&, const std::string&) override {}
    void openFolder(const std::string&) override {}
    void ShowFolder(const std::string&) override {}
    void attachTreeNotification() override {}

private:
    std::string folder_;
    std::vector<std::string> names_;
};

const test::BitmapForm kPlain24{"24", 40, 24, 0, {}, false};

// Processor time of the process (user and system) spent in work: the machine's other load
// shifts wall-clock times by more than the differences measured here.
double processorSecondsFor(const std::function<void()>& work)
{
    timespec start {}, end {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
}

std::string photoName(std::size_t index, const Photo& photo)
{
    return "photo" + std::to_string(index) + (photo.bitmap ? ".bmp" : ".jpg");
}

// What libjpeg-turbo alone needs to turn a plain 24-bit bottom-up bitmap into the
// intermediate: its rows go in as they lie in the file (BGR, last row first), nothing is
// converted, and the encoding matches the writer's (quality 100, float DCT, 4:2:0).
void encodeBitmapRows(const std::vector<std::uint8_t>& bitmap, int width, int height,
                      const std::string& destination)
{
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    const std::uint8_t* pixels = bitmap.data() + 54;
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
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
    std::free(buffer);
}

// The floor of one photo: decoding the JPEG at the chosen scale and encoding the result; for
// a bitmap, first reading it and encoding the intermediate from it.
void photoFloor(const std::string& path, const Photo& photo, const std::string& intermediate)
{
    const BoxFit fit = FitToBox(photo.width, photo.height, kBoxWidth, kBoxHeight);
    if (photo.bitmap)
        encodeBitmapRows(readWholeFile(path), photo.width, photo.height, intermediate);
    bench::floorWork(photo.bitmap ? intermediate : path, fit.scaleDenom, fit.width, fit.height);
}

// One photo converted by the conversion's own calls, without the run around them.
void photoConversion(const std::string& path, const Photo& photo, const std::string& folder)
{
    const PreConversionSettings settings;
    const std::string destination = folder + "/direct.jpg";
    if (!photo.bitmap) {
        ResizeToBox(path, destination, kBoxWidth, kBoxHeight);
        return;
    }
    BitmapToJpeg(path, folder + "/direct_cnv.JPG", settings);
    ResizeToBox(folder + "/direct_cnv.JPG", destination, kBoxWidth, kBoxHeight);
}

double medianStartOfHelp(int runs)
{
    std::vector<double> times;
    char* argv[] = {const_cast<char*>(DRUVENKE_BATCH), const_cast<char*>("--help"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int i = 0; i < runs; ++i) {
        times.push_back(bench::secondsFor([&] {
            pid_t pid = 0;
            int status = 0;
            if (posix_spawn(&pid, DRUVENKE_BATCH, &actions, nullptr, argv, environ) == 0)
                ::waitpid(pid, &status, 0);
        }));
    }
    posix_spawn_file_actions_destroy(&actions);
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;

    test::TempFolder folder;
    test::TempFolder scratch;
    std::size_t bitmaps = 0;
    double megapixels = 0, megabytes = 0;
    for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
        const Photo& photo = kPhotos[i];
        const std::string path = folder.file(photoName(i, photo));
        if (photo.bitmap) {
            const RgbPicture picture = test::photoLikePicture(photo.width, photo.height, 11 + i);
            test::writeFileBytes(path, test::encodeBitmap(picture, kPlain24));
            ++bitmaps;
        } else {
            bench::writePhotoLikeJpeg(path, photo.width, photo.height, 11 + i);
        }
        megapixels += photo.width * static_cast<double>(photo.height) / 1e6;
        megabytes += test::readFileBytes(path).size() / 1e6;
    }

    // Each round times the run, then every photo's conversion and floor side by side, so that
    // a slow moment of the machine hits all three. The sums by kind show where time goes.
    std::vector<double> runs, conversions[2], floors[2];
    for (int round = 0; round < rounds; ++round) {
        runs.push_back(processorSecondsFor([&] {
            SilentHost host(folder.path(), listPhotos(folder.path()));
            btKonvertClick(host);
        }));
        double conversion[2] = {0, 0}, floor[2] = {0, 0};
        for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
            const Photo& photo = kPhotos[i];
            const std::string path = folder.file(photoName(i, photo));
            conversion[photo.bitmap] += processorSecondsFor(
                [&] { photoConversion(path, photo, scratch.path()); });
            floor[photo.bitmap] += processorSecondsFor(
                [&] { photoFloor(path, photo, scratch.file("floor.jpg")); });
        }
        for (int kind = 0; kind < 2; ++kind) {
            conversions[kind].push_back(conversion[kind]);
            floors[kind].push_back(floor[kind]);
        }
    }
    const double run = bench::median(runs);
    double conversion[2], floor[2];
    for (int kind = 0; kind < 2; ++kind) {
        conversion[kind] = bench::median(conversions[kind]);
        floor[kind] = bench::median(floors[kind]);
    }
    const double ratio = run / (floor[0] + floor[1]);
    const double start = medianStartOfHelp(50);

    const std::size_t count = std::size(kPhotos);
    std::printf("set: %zu photos (%zu BMP), %.0f megapixels, %.0f MB on disk\n", count, bitmaps,
                megapixels, megabytes);
    std::printf("batch run median:   %.0f ms, %.2f photos per second (%d rounds)\n", run * 1e3,
                count / run, rounds);
    std::printf("sum of floors:      %.0f ms\n", (floor[0] + floor[1]) * 1e3);
    std::printf("ratio:              %.3f (target at most 1.05)\n", ratio);
    std::printf("without the run (the same conversion calls, one by one), against the floors:\n");
    std::printf("  JPEG photos:      %.0f ms against %.0f ms, %.3f\n", conversion[0] * 1e3,
                floor[0] * 1e3, conversion[0] / floor[0]);
    std::printf("  BMP photos:       %.0f ms against %.0f ms, %.3f\n", conversion[1] * 1e3,
                floor[1] * 1e3, conversion[1] / floor[1]);
    std::printf("druvenke-batch --help, whole process, median of 50: %.2f ms "
                "(target well under 20 ms: at most 10)\n",
                start * 1e3);
    const bool met = ratio <= 1.05 && start < 0.010;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
