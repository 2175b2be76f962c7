// Times druvenke-batch as a whole, freshly started process over a folder of photo-like photos
// of 2 to 27 megapixels (JPEG and BMP), once with --jobs 1 and once with a job per core, side
// by side in every round, against the sum of the photos' floors measured in this process in
// the same rounds; and the peak memory of each process.
//
//   process_benchmark [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "conversion/batch_run.h"
#include "conversion/conversion_host.h"
#include "conversion/fit_to_box.h"
#include "conversion/photo_pipeline.h"
#include "tests/support/jpeg_test_support.h"

extern char** environ;

using namespace druvenke;

namespace {

// Fourteen photos: camera JPEGs from 2 to 27 megapixels, landscape and portrait, and three
// scanner bitmaps.
const bench::BenchPhoto kPhotos[] = {
    {1600, 1200, false}, {2048, 1536, false}, {2592, 1944, false}, {3000, 2000, false},
    {2448, 3264, false}, {4000, 3000, false}, {3000, 4000, false}, {4608, 3456, false},
    {5472, 3648, false}, {6000, 4000, false}, {6336, 4224, false}, {1600, 1200, true},
    {1944, 2592, true},  {3264, 2448, true},
};

struct ProcessRun {
    double seconds = 0;     // wall clock, start to end
    double processor = 0;   // user and system time of all its threads
    std::size_t peak = 0;   // peak resident memory
};

double secondsOf(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

// Runs druvenke-batch --quiet --jobs JOBS FOLDER once; exits with 2 when it fails.
ProcessRun runBatch(const std::string& folder, const std::string& jobs)
{
    char* argv[] = {const_cast<char*>(DRUVENKE_BATCH), const_cast<char*>("--quiet"),
                    const_cast<char*>("--jobs"),       const_cast<char*>(jobs.c_str()),
                    const_cast<char*>(folder.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    int status = -1;
    rusage usage {};
    run.seconds = bench::secondsFor([&] {
        pid_t pid = 0;
        if (posix_spawn(&pid, DRUVENKE_BATCH, &actions, nullptr, argv, environ) == 0)
            ::wait4(pid, &status, 0, &usage);
    });
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "druvenke-batch --jobs %s failed (status %d)\n", jobs.c_str(),
                     status);
        std::exit(2);
    }
    run.processor = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    run.peak = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
    return run;
}

// Runs druvenke-batch through a fresh copy of this program (see launchMode): Linux counts
// the memory of the process that started a program into the program's peak, and this one
// holds the photos' floors.
ProcessRun launchBatch(const char* self, const std::string& folder, int jobs)
{
    const std::string jobText = std::to_string(jobs);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>("--launch"),
                    const_cast<char*>(jobText.c_str()), const_cast<char*>(folder.c_str()),
                    nullptr};
    int pipeEnds[2];
    ProcessRun run;
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    bool ok = ::pipe(pipeEnds) == 0;
    if (ok) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        ok = posix_spawn(&pid, self, &actions, nullptr, argv, environ) == 0;
        ::close(pipeEnds[1]);
        FILE* report = ::fdopen(pipeEnds[0], "r");
        ok = ok && report != nullptr &&
             std::fscanf(report, "%lf %lf %zu", &run.seconds, &run.processor, &run.peak) == 3;
        if (report != nullptr)
            std::fclose(report);
        int status = -1;
        ok = ok && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (!ok) {
        std::fprintf(stderr, "could not run druvenke-batch --jobs %d\n", jobs);
        std::exit(2);
    }
    return run;
}

// process_benchmark --launch JOBS FOLDER: runs the batch program and prints its wall-clock
// seconds, processor seconds and peak memory in bytes.
int launchMode(const std::string& jobs, const std::string& folder)
{
    const ProcessRun run = runBatch(folder, jobs);
    std::printf("%.6f %.6f %zu\n", run.seconds, run.processor, run.peak);
    return 0;
}

std::size_t fileSize(const std::string& path)
{
    return static_cast<std::size_t>(std::filesystem::file_size(path));
}

// What a photo needs at once, as the performance targets count it: its file, the picture
// decoded at scale, the canvas and the encoded result; for a bitmap also its intermediate.
std::size_t workingSet(const bench::BenchPhoto& photo, std::size_t source,
                       std::size_t intermediate, std::size_t result)
{
    const BoxFit fit = FitToBox(photo.width, photo.height, kBoxWidth, kBoxHeight);
    const std::size_t decoded = static_cast<std::size_t>(scaledSide(photo.width, fit.scaleDenom)) *
                                scaledSide(photo.height, fit.scaleDenom) * 3;
    const std::size_t canvas = static_cast<std::size_t>(fit.width) * fit.height * 3;
    return source + (photo.bitmap ? intermediate : 0) + decoded + canvas + result;
}

double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

struct Medians {
    double one, all, floors;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--launch")
        return launchMode(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int cores = std::max(1, workersForJobs(kAllCores));

    test::TempFolder folder;
    test::TempFolder scratch;
    double megapixels = 0, megabytes = 0;
    std::vector<std::size_t> intermediates;
    for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
        const bench::BenchPhoto& photo = kPhotos[i];
        const std::string path = folder.file(bench::photoName(i, photo));
        bench::writeBenchPhoto(path, photo, static_cast<unsigned>(31 + i));
        megapixels += photo.width * static_cast<double>(photo.height) / 1e6;
        megabytes += fileSize(path) / 1e6;
        // One floor now, to learn the intermediate's size and to warm the file cache.
        bench::photoFloor(path, photo, scratch.file("floor.jpg"));
        intermediates.push_back(photo.bitmap ? fileSize(scratch.file("floor.jpg")) : 0);
    }

    // Each round runs the floors and both processes, in turn swapping which process goes
    // first, so that a slow moment of the machine hits all three alike.
    std::vector<double> one, all, floors, oneProcessor, allProcessor;
    std::size_t onePeak = 0, allPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(bench::secondsFor([&] {
            for (std::size_t i = 0; i < std::size(kPhotos); ++i)
                bench::photoFloor(folder.file(bench::photoName(i, kPhotos[i])), kPhotos[i],
                                  scratch.file("floor.jpg"));
        }));
        ProcessRun runs[2];
        const bool oneFirst = round % 2 == 0;
        runs[oneFirst ? 0 : 1] = launchBatch(argv[0], folder.path(), 1);
        runs[oneFirst ? 1 : 0] = launchBatch(argv[0], folder.path(), cores);
        const ProcessRun& single = runs[oneFirst ? 0 : 1];
        const ProcessRun& many = runs[oneFirst ? 1 : 0];
        one.push_back(single.seconds);
        all.push_back(many.seconds);
        oneProcessor.push_back(single.processor);
        allProcessor.push_back(many.processor);
        onePeak = std::max(onePeak, single.peak);
        allPeak = std::max(allPeak, many.peak);
    }

    std::size_t largest = 0;
    for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
        const bench::BenchPhoto& photo = kPhotos[i];
        const std::size_t result =
            fileSize(folder.file("Foto per Tarvoleni/" + std::to_string(i + 1) + ".jpg"));
        largest = std::max(largest, workingSet(photo, fileSize(folder.file(
                                                          bench::photoName(i, photo))),
                                               intermediates[i], result));
    }

    const Medians m{bench::median(one), bench::median(all), bench::median(floors)};
    const double overFloors = m.one / m.floors;
    const double speedUp = m.one / m.all;
    const std::size_t growth = allPeak > onePeak ? allPeak - onePeak : 0;
    const std::size_t growthBound = static_cast<std::size_t>(cores) * largest;

    std::printf("set: %zu photos (3 BMP), %.0f megapixels, %.0f MB on disk; %d cores\n",
                std::size(kPhotos), megapixels, megabytes, cores);
    std::printf("sum of floors, in process:   %.0f ms (fastest %.0f; medians of %d rounds)\n",
                m.floors * 1e3, fastest(floors) * 1e3, rounds);
    std::printf("druvenke-batch --jobs 1:     %.0f ms (fastest %.0f), %.0f ms processor, "
                "peak %.1f MB\n",
                m.one * 1e3, fastest(one) * 1e3, bench::median(oneProcessor) * 1e3,
                onePeak / 1e6);
    std::printf("druvenke-batch --jobs %d:     %.0f ms (fastest %.0f), %.0f ms processor, "
                "peak %.1f MB\n",
                cores, m.all * 1e3, fastest(all) * 1e3, bench::median(allProcessor) * 1e3,
                allPeak / 1e6);
    std::printf("--jobs 1 against the floors: %.3f (target at most 1.10)\n", overFloors);
    bool met = overFloors <= 1.10;
    if (cores >= 2) {
        std::printf("--jobs %d speed-up:           %.2f times (target at least 1.70)\n", cores,
                    speedUp);
        met = met && speedUp >= 1.70;
    } else {
        std::printf("one core only: no speed-up to measure\n");
    }
    std::printf("peak memory growth:          %.1f MB (target under %d x the largest photo's "
                "working set, %.1f MB)\n",
                growth / 1e6, cores, growthBound / 1e6);
    met = met && growth < growthBound;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
