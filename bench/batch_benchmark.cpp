// Times a whole batch run (on one thread) over a folder of generated photos of mixed sizes (JPEG
// and BMP) against the sum of libjpeg-turbo's floors for the same photos, and the start of
// druvenke-batch as a whole process.
//
//   batch_benchmark [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench/bench_support.h"
#include "conversion/photos/photo_listing.h"
#include "conversion/run/batch_run.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

extern char** environ;

using namespace druvenke;

namespace {

// 2 to 24 megapixels, landscape and portrait; the bitmaps are kept smaller, as scanner
// output is, so that the set stays small on disk.
const bench::BenchPhoto kPhotos[] = {
    {1600, 1200, false}, {2592, 1944, false}, {2448, 3264, false},
    {4000, 3000, false}, {4608, 3456, false}, {6000, 4000, false},
    {1600, 1200, true},  {1944, 2592, true},  {3264, 2448, true},
};

// A front end that shows nothing: the run's own cost is what is measured.
class SilentObserver : public RunObserver {
public:
    void runStarted(int) override {}
    void photoFinished(int, const std::string&) override {}
    void photoWarning(int, const std::string&, const std::string&) override {}
    void earlierResultsMoved(const EarlierResults&) override {}
    void runFinished(const RunCompletion&, const std::string&) override {}
    void runFailed(const std::exception&) override {}
};

// One photo converted by the conversion's own calls, without the run around them.
void photoConversion(const std::string& path, const std::string& folder)
{
    test::resizeToBox(path, folder + "/direct.jpg", kResultBox.width, kResultBox.height);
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
        const bench::BenchPhoto& photo = kPhotos[i];
        const std::string path = folder.file(bench::photoName(i, photo));
        bench::writeBenchPhoto(path, photo, static_cast<unsigned>(11 + i));
        bitmaps += photo.bitmap ? 1 : 0;
        megapixels += photo.width * static_cast<double>(photo.height) / 1e6;
        megabytes += test::readFileBytes(path).size() / 1e6;
    }

    // Each round times the run, then every photo's conversion and floor side by side, so that
    // a slow moment of the machine hits all three. The sums by kind show where time goes.
    std::vector<double> runs, conversions[2], floors[2];
    for (int round = 0; round < rounds; ++round) {
        runs.push_back(bench::processorSecondsFor([&] {
            RunRequest request;
            request.photoFolder = request.sourceFolder = folder.path();
            request.photos = listPhotos(folder.path());
            request.jobs = 1;
            SilentObserver observer;
            runConversion(request, observer);
        }));
        double conversion[2] = {0, 0}, floor[2] = {0, 0};
        for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
            const bench::BenchPhoto& photo = kPhotos[i];
            const std::string path = folder.file(bench::photoName(i, photo));
            conversion[photo.bitmap] +=
                bench::processorSecondsFor([&] { photoConversion(path, scratch.path()); });
            floor[photo.bitmap] += bench::processorSecondsFor(
                [&] { bench::photoFloor(path, photo, scratch.file("floor.jpg")); });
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
