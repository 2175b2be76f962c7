// Shared pieces of the benchmarks: the clock, medians, memory readings and the floor that
// the conversion is measured against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conversion/wall/process_usage.h"

namespace druvenke::bench {

// Seconds taken by one call of work.
double secondsFor(const std::function<void()>& work);

// Processor time of the process (user and system) spent in work: the machine's other load
// shifts wall-clock times by more than the differences measured here.
double processorSecondsFor(const std::function<void()>& work);

// What work used: its wall clock, and the processor time and page faults of this process and
// of the decoder helpers of the calling thread and their children (which decode for it).
struct WorkUsage {
    double seconds = 0;
    wall::ProcessUsage used;
    wall::ProcessUsage helpers;  // the part of it the helpers' and their children's
};
WorkUsage usageFor(const std::function<void()>& work);

double median(std::vector<double> values);

// The process's peak resident memory so far, in bytes (test::residentBytes gives it now).
std::size_t peakResidentBytes();

// What libjpeg-turbo alone needs for one photo: decoding the file's bytes at 1/scaleDenom
// and encoding a width x height picture at quality 90, with the conversion's settings.
void floorWork(const std::string& path, int scaleDenom, int width, int height);

// A photo-like JPEG of the given size at quality 92, 4:2:0, written to path; progressive
// with libjpeg's own scan script (jpegtran's) when asked. With an ICC profile, the picture's
// sRGB colours are put into the profile and it is embedded.
void writePhotoLikeJpeg(const std::string& path, int width, int height, unsigned seed,
                        bool progressive = false, const std::vector<std::uint8_t>& profile = {});

// A photo of a benchmark's set: a photo-like JPEG, or a plain 24-bit bitmap as scanners write.
struct BenchPhoto {
    int width;
    int height;
    bool bitmap;
    bool progressive = false;
};

// "photo<index>.jpg" or "photo<index>.bmp".
std::string photoName(std::size_t index, const BenchPhoto& photo);
// Writes photo to path, its pixels made from seed.
void writeBenchPhoto(const std::string& path, const BenchPhoto& photo, unsigned seed);

// The floor of one photo of the set at path: decoding the JPEG at the chosen scale and
// encoding the result; for a bitmap, first reading it and encoding the intermediate from its
// rows (written to intermediate) as libjpeg-turbo would.
void photoFloor(const std::string& path, const BenchPhoto& photo, const std::string& intermediate);

// What one run of a program took: wall clock, the processor time (and of it the system's)
// and page faults of all its threads and of the processes it started and waited for (a
// decoder helper and its children), and its peak resident memory (the largest of them).
struct ProcessRun {
    double seconds = 0;
    double processor = 0;
    double system = 0;
    std::uint64_t minorFaults = 0;
    std::uint64_t majorFaults = 0;
    std::size_t peak = 0;
};

// Runs argv (argv[0] the program's path, its standard output to /dev/null) through a fresh
// copy of the benchmark itself, self, started as "self --launch ARGV...": Linux counts the
// memory of the process that starts a program into the program's peak, and a benchmark holds
// photos and floors. Exits 2 when the program fails.
ProcessRun launchProcess(const char* self, const std::vector<std::string>& argv);

// The benchmark's side of launchProcess, for its main when argv[1] is "--launch": runs the
// program once and prints its figures for the caller.
int launchMode(int argc, char** argv);

}  // namespace druvenke::bench
