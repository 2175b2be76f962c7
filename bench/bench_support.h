// Shared pieces of the benchmarks: the clock, medians, memory readings and the floor that
// the conversion is measured against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace druvenke::bench {

// Seconds taken by one call of work.
double secondsFor(const std::function<void()>& work);

double median(std::vector<double> values);

// The process's resident memory now, and its peak so far, in bytes.
std::size_t residentBytes();
std::size_t peakResidentBytes();

// What libjpeg-turbo alone needs for one photo: decoding the file's bytes at 1/scaleDenom
// and encoding a width x height picture at quality 90, with the conversion's settings.
void floorWork(const std::string& path, int scaleDenom, int width, int height);

// A photo-like JPEG of the given size at quality 92, 4:2:0, written to path.
void writePhotoLikeJpeg(const std::string& path, int width, int height, unsigned seed);

}  // namespace druvenke::bench
