// Times druvenke-batch as a whole, freshly started process over folders of photo-like photos,
// and the peak memory of each process:
//  - a camera set of 2 to 27 megapixels (JPEG and BMP), with --jobs 1 and with a job per
//    core, side by side in every round, against the sum of the photos' floors measured in
//    this process in the same rounds;
//  - a progressive set (the same kind of photos made progressive) and a mixed-size set
//    (a few big photos among many small ones, big ones first and last), with a job per core;
//  - with --previous, each set also through an earlier build of druvenke-batch in the same
//    rounds, its results compared byte for byte.
//
//   process_benchmark [ROUNDS] [--previous PATH]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "conversion/run/batch_run.h"
#include "conversion/run/photo_pipeline.h"
#include "conversion/run/run_request.h"
#include "conversion/scaling/fit_to_box.h"
#include "tests/support/jpeg_test_support.h"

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

// Camera JPEGs of 5 to 27 megapixels saved progressive, as jpegtran makes them.
const bench::BenchPhoto kProgressive[] = {
    {2592, 1944, false, true}, {4000, 3000, false, true}, {3000, 4000, false, true},
    {4608, 3456, false, true}, {5472, 3648, false, true}, {6000, 4000, false, true},
    {6336, 4224, false, true}, {4000, 3000, false, true},
};

// Big photos (baseline and progressive) first, among and last, with small ones between: the
// order that leaves a core idle behind a big photo.
const bench::BenchPhoto kMixed[] = {
    {6336, 4224, false, true}, {1024, 768, false},        {1280, 960, false},
    {800, 600, false},         {1600, 1200, false},       {6000, 4000, false},
    {1024, 768, false, true},  {1280, 960, false},        {1600, 1200, false},
    {800, 600, false},         {1944, 2592, true},        {1024, 768, false},
    {1280, 960, false, true},  {1600, 1200, false},       {800, 600, false},
    {5472, 3648, false, true}, {1024, 768, false},        {1280, 960, false},
    {1600, 1200, false},       {6000, 4000, false, true},
};

// A program and its job count, as one column of a set's figures.
struct Contender {
    std::string program;
    int jobs;
};

// The batch program as the contender runs it, through a fresh copy of this program
// (bench::launchProcess).
bench::ProcessRun launchBatch(const char* self, const Contender& contender,
                              const std::string& folder)
{
    return bench::launchProcess(
        self, {contender.program, "--quiet", "--jobs", std::to_string(contender.jobs), folder});
}

std::size_t fileSize(const std::string& path)
{
    return static_cast<std::size_t>(std::filesystem::file_size(path));
}

// What a photo needs at once, as the performance targets count it: its file, the picture
// decoded at scale, the canvas and the encoded result; for a bitmap also its intermediate.
std::size_t workingSet(const bench::BenchPhoto& photo, std::size_t source, std::size_t intermediate,
                       std::size_t result)
{
    const BoxFit fit = fitToBox(photo.width, photo.height, kResultBox.width, kResultBox.height);
    const std::size_t decoded = static_cast<std::size_t>(scaledSide(photo.width, fit.scaleDenom)) *
                                scaledSide(photo.height, fit.scaleDenom) * 3;
    const std::size_t canvas = static_cast<std::size_t>(fit.width) * fit.height * 3;
    return source + (photo.bitmap ? intermediate : 0) + decoded + canvas + result;
}

double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

// Medians of every contender's runs over one folder.
struct Figures {
    std::vector<double> seconds, processor;
    std::size_t peak = 0;
    void add(const bench::ProcessRun& run)
    {
        seconds.push_back(run.seconds);
        processor.push_back(run.processor);
        peak = std::max(peak, run.peak);
    }
    double wall() const { return bench::median(seconds); }
    double cpu() const { return bench::median(processor); }
};

// Runs every contender once, starting with a different one each round, so that a slow moment
// of the machine hits them alike.
void runRound(const char* self, const std::vector<Contender>& contenders, const std::string& folder,
              int round, std::vector<Figures>& figures)
{
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        const std::size_t c = (i + static_cast<std::size_t>(round)) % contenders.size();
        figures[c].add(launchBatch(self, contenders[c], folder));
    }
}

void printContender(const char* label, const Contender& contender, const Figures& f)
{
    std::printf("  %-22s --jobs %d: %5.0f ms (fastest %.0f), %5.0f ms processor, peak %.1f MB\n",
                label, contender.jobs, f.wall() * 1e3, fastest(f.seconds) * 1e3, f.cpu() * 1e3,
                f.peak / 1e6);
}

struct SetInfo {
    std::size_t photos = 0, bitmaps = 0;
    double megapixels = 0, megabytes = 0;
};

SetInfo writeSet(const test::TempFolder& folder, const bench::BenchPhoto* photos, std::size_t count,
                 unsigned seed)
{
    SetInfo info;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = folder.file(bench::photoName(i, photos[i]));
        bench::writeBenchPhoto(path, photos[i], seed + static_cast<unsigned>(i));
        info.photos += 1;
        info.bitmaps += photos[i].bitmap ? 1 : 0;
        info.megapixels += photos[i].width * static_cast<double>(photos[i].height) / 1e6;
        info.megabytes += fileSize(path) / 1e6;
    }
    return info;
}

void printSet(const char* name, const SetInfo& info)
{
    std::printf("%s: %zu photos (%zu BMP), %.0f megapixels, %.0f MB on disk\n", name, info.photos,
                info.bitmaps, info.megapixels, info.megabytes);
}

// The results of the last run in folder, by name.
std::map<std::string, std::vector<std::uint8_t>> resultsIn(const std::string& folder)
{
    std::map<std::string, std::vector<std::uint8_t>> results;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/Foto per Tarvoleni"))
        results[entry.path().filename().string()] = test::readFileBytes(entry.path().string());
    return results;
}

// Whether the two programs write the same bytes for every photo of folder.
bool sameResults(const char* self, const Contender& current, const Contender& previous,
                 const std::string& folder)
{
    launchBatch(self, current, folder);
    const auto mine = resultsIn(folder);
    launchBatch(self, previous, folder);
    return mine == resultsIn(folder);
}

// A ratio line with its target (at most `target`), or without one when target is 0.
bool ratioLine(const char* what, double ratio, double target)
{
    if (target > 0) {
        std::printf("  %-44s %.3f (target at most %.2f)\n", what, ratio, target);
        return ratio <= target;
    }
    std::printf("  %-44s %.3f\n", what, ratio);
    return true;
}

struct Options {
    int rounds = 5;
    std::string previous;  // an earlier druvenke-batch, or ""
};

Options optionsFrom(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--previous" && i + 1 < argc)
            options.previous = argv[++i];
        else
            options.rounds = std::max(1, std::atoi(argv[i]));
    }
    return options;
}

// The camera set: --jobs 1 against the floors, all cores against --jobs 1, memory growth;
// with a previous build, --jobs 1 against its --jobs 1.
bool cameraSet(const char* self, const Options& options, int cores)
{
    test::TempFolder folder;
    test::TempFolder scratch;
    const SetInfo info = writeSet(folder, kPhotos, std::size(kPhotos), 31);
    std::vector<std::size_t> intermediates;
    for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
        // One floor now, to learn the intermediate's size and to warm the file cache.
        bench::photoFloor(folder.file(bench::photoName(i, kPhotos[i])), kPhotos[i],
                          scratch.file("floor.jpg"));
        intermediates.push_back(kPhotos[i].bitmap ? fileSize(scratch.file("floor.jpg")) : 0);
    }
    std::vector<Contender> contenders{{DRUVENKE_BATCH, 1}, {DRUVENKE_BATCH, cores}};
    if (!options.previous.empty())
        contenders.push_back({options.previous, 1});
    std::vector<Figures> figures(contenders.size());
    std::vector<double> floors;
    for (int round = 0; round < options.rounds; ++round) {
        floors.push_back(bench::secondsFor([&] {
            for (std::size_t i = 0; i < std::size(kPhotos); ++i)
                bench::photoFloor(folder.file(bench::photoName(i, kPhotos[i])), kPhotos[i],
                                  scratch.file("floor.jpg"));
        }));
        runRound(self, contenders, folder.path(), round, figures);
    }

    std::size_t largest = 0;
    for (std::size_t i = 0; i < std::size(kPhotos); ++i) {
        const bench::BenchPhoto& photo = kPhotos[i];
        const std::size_t result =
            fileSize(folder.file("Foto per Tarvoleni/" + std::to_string(i + 1) + ".jpg"));
        largest =
            std::max(largest, workingSet(photo, fileSize(folder.file(bench::photoName(i, photo))),
                                         intermediates[i], result));
    }
    const Figures& one = figures[0];
    const Figures& all = figures[1];
    printSet("camera set", info);
    std::printf("  sum of floors, in process:    %5.0f ms (fastest %.0f)\n",
                bench::median(floors) * 1e3, fastest(floors) * 1e3);
    printContender("druvenke-batch", contenders[0], one);
    printContender("druvenke-batch", contenders[1], all);
    bool met = ratioLine("--jobs 1 against the floors:", one.wall() / bench::median(floors), 1.10);
    if (cores >= 2) {
        const double speedUp = one.wall() / all.wall();
        std::printf("  %-44s %.2f times (target at least 1.70)\n", "all cores speed-up:", speedUp);
        met = met && speedUp >= 1.70;
    }
    const std::size_t growth = all.peak > one.peak ? all.peak - one.peak : 0;
    const std::size_t growthBound = static_cast<std::size_t>(cores) * largest;
    std::printf("  peak memory growth: %.1f MB (target under %d x the largest photo's working set, "
                "%.1f MB)\n",
                growth / 1e6, cores, growthBound / 1e6);
    met = met && growth < growthBound;
    if (!options.previous.empty()) {
        printContender("previous build", contenders[2], figures[2]);
        met =
            ratioLine("--jobs 1 processor time against the previous:", one.cpu() / figures[2].cpu(),
                      1.03) &&
            met;
        ratioLine("--jobs 1 wall time against the previous:", one.wall() / figures[2].wall(), 0);
    }
    return met;
}

// This build with --jobs 1 and all cores, and the previous build's all cores when given, run
// over a set written to folder; their figures are printed.
struct SetRun {
    std::vector<Contender> contenders;
    std::vector<Figures> figures;
};

template <std::size_t N>
SetRun runSet(const char* self, const Options& options, int cores, const char* name,
              const bench::BenchPhoto (&photos)[N], unsigned seed, const test::TempFolder& folder)
{
    const SetInfo info = writeSet(folder, photos, N, seed);
    SetRun run;
    run.contenders = {{DRUVENKE_BATCH, 1}, {DRUVENKE_BATCH, cores}};
    if (!options.previous.empty())
        run.contenders.push_back({options.previous, cores});
    run.figures.resize(run.contenders.size());
    for (int round = 0; round < options.rounds; ++round)
        runRound(self, run.contenders, folder.path(), round, run.figures);
    printSet(name, info);
    for (std::size_t c = 0; c < run.contenders.size(); ++c)
        printContender(c < 2 ? "druvenke-batch" : "previous build", run.contenders[c],
                       run.figures[c]);
    return run;
}

// The progressive set: all cores against the previous build's all cores, same bytes.
bool progressiveSet(const char* self, const Options& options, int cores)
{
    test::TempFolder folder;
    const SetRun run = runSet(self, options, cores, "progressive set", kProgressive, 61, folder);
    const std::vector<Figures>& f = run.figures;
    ratioLine("all cores against --jobs 1:", f[1].wall() / f[0].wall(), 0);
    if (options.previous.empty())
        return true;
    const bool met =
        ratioLine("all cores against the previous build's:", f[1].wall() / f[2].wall(), 0.60);
    ratioLine("processor time against the previous build's:", f[1].cpu() / f[2].cpu(), 0);
    const bool same = sameResults(self, run.contenders[1], run.contenders[2], folder.path());
    std::printf("  results: %s\n", same ? "the same bytes as the previous build's" : "DIFFERENT");
    return met && same;
}

// The mixed-size set: all cores against --jobs 1.
bool mixedSet(const char* self, const Options& options, int cores)
{
    test::TempFolder folder;
    const SetRun run = runSet(self, options, cores, "mixed-size set", kMixed, 91, folder);
    const std::vector<Figures>& f = run.figures;
    const bool met =
        cores < 2 || ratioLine("all cores against --jobs 1:", f[1].wall() / f[0].wall(), 0.52);
    ratioLine("processor time, all cores against --jobs 1:", f[1].cpu() / f[0].cpu(), 0);
    if (!options.previous.empty())
        ratioLine("all cores against the previous build's:", f[1].wall() / f[2].wall(), 0);
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--launch")
        return bench::launchMode(argc, argv);
    const Options options = optionsFrom(argc, argv);
    const int cores = std::max(1, workersForJobs(kAllCores));
    std::printf("%d cores, medians of %d rounds%s\n", cores, options.rounds,
                options.previous.empty() ? "" : "; previous build: --previous");
    bool met = cameraSet(argv[0], options, cores);
    met = progressiveSet(argv[0], options, cores) && met;
    met = mixedSet(argv[0], options, cores) && met;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
