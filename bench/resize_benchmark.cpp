// Times the resize of a 24-megapixel photo against libjpeg-turbo's own floor for the same
// work, and measures the peak memory of one resize in a fresh process; then the same for
// photos whose colours are converted from an embedded ICC profile.
//
//   resize_benchmark [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "conversion/scaling/fit_to_box.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"
#include "tests/support/resident_memory.h"

using namespace druvenke;

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// Runs in a child started for it, so that the peak is this resize's alone.
int measureMemory(const std::string& source, const std::string& destination)
{
    const std::size_t before = test::residentBytes();
    test::resizeToBox(source, destination, 640, 480);
    std::printf("%zu\n", bench::peakResidentBytes() - before);
    return 0;
}

std::size_t peakOfOneResize(const char* self, const std::string& source, const std::string& dest)
{
    const std::string command = std::string(self) + " --memory '" + source + "' '" + dest + "'";
    FILE* child = ::popen(command.c_str(), "r");
    std::size_t bytes = 0;
    if (child == nullptr || std::fscanf(child, "%zu", &bytes) != 1)
        bytes = 0;
    if (child)
        ::pclose(child);
    return bytes;
}

// Medians of ResizeToBox and of the floor for the same photo, measured in turns.
struct Medians {
    double ours;
    double floor;
};

// With processorTime, the process's processor time instead of the wall clock's.
Medians timeAgainstFloor(const std::string& source, const std::string& destination, int width,
                         int height, int rounds, bool processorTime = false)
{
    const auto timed = processorTime ? bench::processorSecondsFor : bench::secondsFor;
    const BoxFit fit = fitToBox(width, height, 640, 480);
    std::vector<double> ours, floor;
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(timed([&] { test::resizeToBox(source, destination, 640, 480); }));
        floor.push_back(
            timed([&] { bench::floorWork(source, fit.scaleDenom, fit.width, fit.height); }));
    }
    return {bench::median(ours), bench::median(floor)};
}

// A photo that carries an ICC profile, timed against its own floor.
struct TaggedPhoto {
    const char* name;
    int width;
    int height;
    std::vector<std::uint8_t> profile;
};

// Prints the tagged photo's figures; returns whether it met its target.
bool timeTaggedPhoto(const test::TempFolder& folder, const TaggedPhoto& photo, int rounds)
{
    const std::string source = folder.file("tagged.jpg");
    const std::string destination = folder.file("tagged-result.jpg");
    bench::writePhotoLikeJpeg(source, photo.width, photo.height, 11, false, photo.profile);
    const BoxFit fit = fitToBox(photo.width, photo.height, 640, 480);
    // The first photo with a profile builds its transform; later ones of that profile reuse it.
    const double first =
        bench::secondsFor([&] { test::resizeToBox(source, destination, 640, 480); });
    // Processor time: other load on the machine moves wall-clock figures by more than the
    // margin checked.
    const Medians medians =
        timeAgainstFloor(source, destination, photo.width, photo.height, rounds, true);
    const double ratio = medians.ours / medians.floor;
    std::printf("%s, %d x %d, %.1f MB, decoded at 1/%d:\n", photo.name, photo.width, photo.height,
                test::readFileBytes(source).size() / 1e6, fit.scaleDenom);
    std::printf("  resizeToBox median: %.2f ms processor time (the first, building the "
                "transform: %.2f ms wall clock)\n",
                medians.ours * 1e3, first * 1e3);
    std::printf("  floor median:       %.2f ms\n", medians.floor * 1e3);
    std::printf("  ratio:              %.3f (target at most 1.05)\n", ratio);
    return ratio <= 1.05;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--memory")
        return measureMemory(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;

    test::TempFolder folder;
    const std::string source = folder.file("photo.jpg");
    const std::string destination = folder.file("1.jpg");
    bench::writePhotoLikeJpeg(source, kWidth, kHeight, 7);
    const BoxFit fit = fitToBox(kWidth, kHeight, 640, 480);

    const Medians medians = timeAgainstFloor(source, destination, kWidth, kHeight, rounds);
    const double ourMedian = medians.ours, floorMedian = medians.floor;

    const std::size_t sourceBytes = test::readFileBytes(source).size();
    const std::size_t resultBytes = test::readFileBytes(destination).size();
    const std::size_t decodedBytes = static_cast<std::size_t>(scaledSide(kWidth, fit.scaleDenom)) *
                                     scaledSide(kHeight, fit.scaleDenom) * 3;
    const std::size_t canvasBytes = static_cast<std::size_t>(fit.width) * fit.height * 3;
    const std::size_t bound = sourceBytes + decodedBytes + canvasBytes + resultBytes + (4u << 20);
    const std::size_t peak = peakOfOneResize(argv[0], source, destination);

    const double ratio = ourMedian / floorMedian;
    std::printf("photo: %d x %d, %.1f MB, decoded at 1/%d, result %d x %d\n", kWidth, kHeight,
                sourceBytes / 1e6, fit.scaleDenom, fit.width, fit.height);
    std::printf("resizeToBox median: %.2f ms per photo (%d rounds)\n", ourMedian * 1e3, rounds);
    std::printf("floor median:       %.2f ms per photo\n", floorMedian * 1e3);
    std::printf("ratio:              %.3f (target at most 1.10)\n", ratio);
    std::printf("peak memory:        %.1f MB (bound %.1f MB)\n", peak / 1e6, bound / 1e6);
    bool met = ratio <= 1.10 && peak > 0 && peak <= bound;

    // Colours converted from an embedded profile: a camera set to Adobe RGB, and a phone.
    const TaggedPhoto tagged[] = {
        {"Adobe RGB camera photo", kWidth, kHeight, test::adobeRgbProfile()},
        {"Display P3 phone photo", 4032, 3024, test::displayP3Profile()},
    };
    for (const TaggedPhoto& photo : tagged)
        met = timeTaggedPhoto(folder, photo, rounds) && met;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
