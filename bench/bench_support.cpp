#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

#include <jpeglib.h>

#include "conversion/run/run_request.h"
#include "conversion/files/file_io.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/base/rgb_picture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke::bench {
namespace {

const test::BitmapForm kPlain24{"24", 40, 24, 0, {}, false};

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

}  // namespace

double secondsFor(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double processorSecondsFor(const std::function<void()>& work)
{
    timespec start {}, end {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

void writePhotoLikeJpeg(const std::string& path, int width, int height, unsigned seed,
                        bool progressive, const std::vector<std::uint8_t>& profile)
{
    test::JpegOptions options;
    options.quality = 92;
    options.progressive = progressive;
    options.iccProfile = profile;
    RgbPicture picture = test::photoLikePicture(width, height, seed);
    if (!profile.empty())
        picture = test::inProfile(picture, profile);
    test::writeFileBytes(path, test::encodeTestJpeg(picture, options));
}

std::string photoName(std::size_t index, const BenchPhoto& photo)
{
    return "photo" + std::to_string(index) + (photo.bitmap ? ".bmp" : ".jpg");
}

void writeBenchPhoto(const std::string& path, const BenchPhoto& photo, unsigned seed)
{
    if (!photo.bitmap) {
        writePhotoLikeJpeg(path, photo.width, photo.height, seed, photo.progressive);
        return;
    }
    const RgbPicture picture = test::photoLikePicture(photo.width, photo.height, seed);
    test::writeFileBytes(path, test::encodeBitmap(picture, kPlain24));
}

void photoFloor(const std::string& path, const BenchPhoto& photo, const std::string& intermediate)
{
    const BoxFit fit = fitToBox(photo.width, photo.height, kResultBox.width, kResultBox.height);
    if (photo.bitmap)
        encodeBitmapRows(readWholeFile(path), photo.width, photo.height, intermediate);
    floorWork(photo.bitmap ? intermediate : path, fit.scaleDenom, fit.width, fit.height);
}

}  // namespace druvenke::bench
