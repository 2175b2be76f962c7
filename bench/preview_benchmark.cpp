// Times the file list's preview of a 24-megapixel photo, at the tooltip's size on a plain and
// on a double-density screen, against libjpeg-turbo's own floor for it: reading the file and
// decoding it at the same scale, nothing else.
//
//   preview_benchmark [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "conversion/file_io.h"
#include "conversion/photo_preview.h"
#include "tests/support/jpeg_test_support.h"

using namespace druvenke;

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr double kTargetSeconds = 0.050;

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;

    test::TempFolder folder;
    const std::string source = folder.file("photo.jpg");
    bench::writePhotoLikeJpeg(source, kWidth, kHeight, 7);

    // Both sizes decode at 1/8, the floor's scale: 750 x 500 still covers 512 x 341. Processor
    // time is compared, since other load on the machine moves wall-clock times; the wall-clock
    // time of the plain size is shown beside it.
    std::vector<double> wall, plain, dense, floor;
    PhotoPreview preview;
    for (int i = 0; i < rounds; ++i) {
        wall.push_back(bench::secondsFor([&] { previewPhotoFile(source, 256); }));
        plain.push_back(
            bench::processorSecondsFor([&] { preview = previewPhotoFile(source, 256); }));
        dense.push_back(bench::processorSecondsFor([&] { previewPhotoFile(source, 512); }));
        floor.push_back(bench::processorSecondsFor(
            [&] { test::decodeTestJpeg(readWholeFile(source), 8, true); }));
    }
    const double plainMedian = bench::median(plain), denseMedian = bench::median(dense);
    const double floorMedian = bench::median(floor);
    const double slowest = std::max(plainMedian, denseMedian);
    const double ratio = slowest / floorMedian;

    std::printf("photo: %d x %d, %.1f MB, preview %d x %d (at 512 px decoded at 1/8 as well)\n",
                kWidth, kHeight, test::readFileBytes(source).size() / 1e6, preview.picture.width,
                preview.picture.height);
    std::printf("medians of %d rounds, processor time:\n", rounds);
    std::printf("  preview, 256 px:    %.2f ms (wall clock %.2f ms)\n", plainMedian * 1e3,
                bench::median(wall) * 1e3);
    std::printf("  preview, 512 px:    %.2f ms\n", denseMedian * 1e3);
    std::printf("  floor:              %.2f ms (reading the file, decoding it at 1/8)\n",
                floorMedian * 1e3);
    std::printf("ratio to the floor:   %.3f (target at most 1.10)\n", ratio);
    std::printf("ready in under %.0f ms: %s\n", kTargetSeconds * 1e3,
                slowest < kTargetSeconds ? "yes" : "no");
    const bool met = ratio <= 1.10 && slowest < kTargetSeconds;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
