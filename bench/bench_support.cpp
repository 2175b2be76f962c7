#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

#include <jpeglib.h>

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

namespace {

RgbPicture decodeScaled(const std::vector<std::uint8_t>& data, int scaleDenom)
{
    jpeg_decompress_struct codec;
    jpeg_error_mgr err;
    codec.err = jpeg_std_error(&err);
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&codec, TRUE);
    codec.scale_num = 1;
    codec.scale_denom = static_cast<unsigned>(scaleDenom);
    codec.dct_method = JDCT_FLOAT;
    codec.out_color_space = JCS_RGB;
    jpeg_start_decompress(&codec);
    RgbPicture picture(static_cast<int>(codec.output_width), static_cast<int>(codec.output_height));
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW row = picture.row(static_cast<int>(codec.output_scanline));
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return picture;
}

// Encodes the top-left width x height of the decoded picture: real photo content of the
// result's size, without any resampling.
void encode(const RgbPicture& decoded, int width, int height)
{
    jpeg_compress_struct codec;
    jpeg_error_mgr err;
    codec.err = jpeg_std_error(&err);
    jpeg_create_compress(&codec);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = static_cast<JDIMENSION>(width);
    codec.image_height = static_cast<JDIMENSION>(height);
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 90, TRUE);
    codec.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        const int y = std::min(static_cast<int>(codec.next_scanline), decoded.height - 1);
        JSAMPROW row = const_cast<JSAMPROW>(decoded.row(y));
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    std::free(buffer);
}

}  // namespace

void floorWork(const std::string& path, int scaleDenom, int width, int height)
{
    const RgbPicture decoded = decodeScaled(readWholeFile(path), scaleDenom);
    encode(decoded, std::min(width, decoded.width), height);
}

void writePhotoLikeJpeg(const std::string& path, int width, int height, unsigned seed)
{
    test::JpegOptions options;
    options.quality = 92;
    test::writeFileBytes(path, test::encodeTestJpeg(test::photoLikePicture(width, height, seed), options));
}

}  // namespace druvenke::bench
