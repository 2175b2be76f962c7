#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

#include "conversion/file_io.h"
#include "conversion/rgb_picture.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke::bench {

double secondsFor(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t peakResidentBytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

void floorWork(const std::string& path, int scaleDenom, int width, int height)
{
    const RgbPicture decoded = test::decodeTestJpeg(readWholeFile(path), scaleDenom, true);
    // The top-left of the decoded picture: real photo content of the result's size,
    // without any resampling.
    RgbPicture result(std::min(width, decoded.width), std::min(height, decoded.height));
    for (int y = 0; y < result.height; ++y)
        std::copy(decoded.row(y), decoded.row(y) + result.stride(), result.row(y));
    test::JpegOptions options;
    options.quality = 90;
    options.floatDct = true;
    test::encodeTestJpeg(result, options);
}

void writePhotoLikeJpeg(const std::string& path, int width, int height, unsigned seed)
{
    test::JpegOptions options;
    options.quality = 92;
    test::writeFileBytes(path, test::encodeTestJpeg(test::photoLikePicture(width, height, seed), options));
}

}  // namespace druvenke::bench
