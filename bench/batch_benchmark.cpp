// Times a whole batch run over a folder of generated photos of mixed sizes (JPEG and BMP)
// against the sum of libjpeg-turbo's floors for the same photos, and the start of
// druvenke-batch as a whole process.
//
//   batch_benchmark [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench/bench_support.h"
#include "conversion/batch_run.h"
#include "conversion/file_io.h"
#include "conversion/fit_to_box.h"
#include "conversion/photo_listing.h"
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

std::vector<std::uint8_t> bitmapBytes(const RgbPicture& picture)
{
    const std::size_t stride = (picture.stride() + 3) & ~std::size_t(3);
    std::vector<std::uint8_t> out(54 + stride * picture.height, 0);
    const auto put = [&out](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, static_cast<std::uint32_t>(out.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(picture.width), 4);
    put(22, static_cast<std::uint32_t>(picture.height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(stride * picture.height), 4);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* from = picture.row(picture.height - 1 - y);
        std::uint8_t* to = out.data() + 54 + stride * y;
        for (int x = 0; x < picture.width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return out;
}

std::string photoName(std::size_t index, const Photo& photo)
{
    return "photo" + std::to_string(index) + (photo.bitmap ? ".bmp" : ".jpg");
}

// The floor of one photo: for a bitmap, reading it and encoding the intermediate at quality
// 100 from its pixels, then for every photo decoding the JPEG at the chosen scale and
// encoding the result.
void photoFloor(const std::string& path, const Photo& photo, const RgbPicture* pixels,
                const std::string& intermediate)
{
    const BoxFit fit = FitToBox(photo.width, photo.height, kBoxWidth, kBoxHeight);
    if (!photo.bitmap) {
        bench::floorWork(path, fit.scaleDenom, fit.width, fit.height);
        return;
    }
    readWholeFile(path);
    test::JpegOptions options;
    options.quality = 100;
    options.floatDct = true;
    test::writeFileBytes(intermediate, test::encodeTestJpeg(*pixels, options));
    bench::floorWork(intermediate, fit.scaleDenom, fit.width, fit.height);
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
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;

    test::TempFolder folder;
    std::vector<RgbPicture> bitmapPixels;
    double megapixels = 0, megabytes = 0;
    for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
        const Photo& photo = kPhotos[i];
        const std::string path = folder.file(photoName(i, photo));
        if (photo.bitmap) {
            bitmapPixels.push_back(test::photoLikePicture(photo.width, photo.height, 11 + i));
            test::writeFileBytes(path, bitmapBytes(bitmapPixels.back()));
        } else {
            bench::writePhotoLikeJpeg(path, photo.width, photo.height, 11 + i);
        }
        megapixels += photo.width * static_cast<double>(photo.height) / 1e6;
        megabytes += test::readFileBytes(path).size() / 1e6;
    }

    std::vector<double> runs, floors;
    const std::string intermediate = folder.file("floor.jpg");
    for (int round = 0; round < rounds; ++round) {
        runs.push_back(bench::secondsFor([&] {
            SilentHost host(folder.path(), listPhotos(folder.path()));
            btKonvertClick(host);
        }));
        floors.push_back(bench::secondsFor([&] {
            std::size_t bitmap = 0;
            for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
                const Photo& photo = kPhotos[i];
                photoFloor(folder.file(photoName(i, photo)), photo,
                           photo.bitmap ? &bitmapPixels[bitmap++] : nullptr, intermediate);
            }
        }));
    }
    const double run = bench::median(runs), floor = bench::median(floors);
    const double ratio = run / floor;
    const double start = medianStartOfHelp(50);

    const std::size_t count = std::size(kPhotos);
    std::printf("set: %zu photos (%zu BMP), %.0f megapixels, %.0f MB on disk\n", count,
                bitmapPixels.size(), megapixels, megabytes);
    std::printf("batch run median:   %.0f ms, %.2f photos per second (%d rounds)\n", run * 1e3,
                count / run, rounds);
    std::printf("sum of floors:      %.0f ms\n", floor * 1e3);
    std::printf("ratio:              %.3f (target at most 1.05)\n", ratio);
    std::printf("druvenke-batch --help, whole process, median of 50: %.2f ms "
                "(target well under 20 ms: at most 10)\n",
                start * 1e3);
    const bool met = ratio <= 1.05 && start < 0.010;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
