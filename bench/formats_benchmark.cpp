// Times the photo formats read by libraries against their floors, a folder of HEIC photos
// against vipsthumbnail, and a folder of small PNG screenshots against an earlier build.
//
//   formats_benchmark [ROUNDS] [HEIC_PHOTOS] [--previous PATH]
//
// One photo of each format (a 12-megapixel photo-like picture): reading the file, the
// conversion into the box and the JPEG encoding of the result, in processor time (this
// process's and its decoder helper's), against the floor measured in the same rounds: reading
// the file, the library's own decoding of the whole picture and the encoding of a result of
// the same size (target at most 1.10). Then a folder of HEIC photos, with druvenke-batch on
// every core against `vipsthumbnail --size 640x480` (its default threads) on the same files,
// in wall-clock time (target at most 0.45 of vipsthumbnail's), and the peak memory of
// druvenke-batch --jobs 1 on one of them against the file, one decoded picture and the
// canvas. Then 200 small PNG screenshots with druvenke-batch, every core in wall-clock time and
// --jobs 1 in processor time (its helper's included); with --previous, against that earlier
// build of druvenke-batch in the same rounds (target at most 1.05: the decoder wall's cost),
// the results compared byte for byte.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <jxl/decode.h>
#include <libheif/heif.h>
#include <spng.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "bench/bench_support.h"
#include "conversion/base/byte_buffer.h"
#include "conversion/files/file_io.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/photos/photo_conversion.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/run/run_request.h"
#include "conversion/wall/walled_format.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_grid_fixture.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/jxl_fixture.h"
#include "tests/support/tiff_fixture.h"

using namespace druvenke;

namespace {

constexpr int kWidth = 4032;  // a phone's 12 megapixels
constexpr int kHeight = 3024;

// Our whole conversion of one photo, as a worker of a run does it, but for the write.
void ours(const std::string& path)
{
    // As a run opens it: a format decoded behind the wall gets the file itself.
    const SourceFile file(path);
    ByteBuffer bytes;
    ReaderMemory memory;
    RgbPicture canvas;
    convertOnto(*formatOfFile(path, file, bytes).openFile(file, bytes), 100, kResultBox, canvas,
                memory);
    EncodedJpeg result;
    encodeJpeg(rowsOf(canvas), kResultQuality, result);
}

// The library's own decoding of the whole picture, nothing else.
void decodeHeif(const ByteBuffer& bytes)
{
    heif_context* context = heif_context_alloc();
    heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    heif_image* image = nullptr;
    // Its own output: the RGB planes it makes of the decoder's YCbCr.
    heif_decode_image(handle, &image, heif_colorspace_undefined, heif_chroma_undefined, nullptr);
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
}

void decodePng(const ByteBuffer& bytes)
{
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, bytes.data(), bytes.size());
    std::size_t size = 0;
    spng_decoded_image_size(context, SPNG_FMT_RGB8, &size);
    std::vector<std::uint8_t> picture(size);
    spng_decode_image(context, picture.data(), size, SPNG_FMT_RGB8, 0);
    spng_ctx_free(context);
}

void decodeWebp(const ByteBuffer& bytes)
{
    int width = 0, height = 0;
    WebPFree(WebPDecodeRGB(bytes.data(), bytes.size(), &width, &height));
}

// libtiff's own reading of the whole picture, strip by strip, from the file.
void decodeTiff(const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(TIFFStripSize(tiff)));
    for (tstrip_t i = 0; i < TIFFNumberOfStrips(tiff); ++i)
        TIFFReadEncodedStrip(tiff, i, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tiff);
}

// libjxl's own decoding of the whole picture into RGB, on one thread.
void decodeJxl(const ByteBuffer& bytes)
{
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, bytes.data(), bytes.size());
    JxlDecoderCloseInput(decoder);
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<std::uint8_t> picture;
    for (JxlDecoderStatus status; (status = JxlDecoderProcessInput(decoder)) != JXL_DEC_SUCCESS &&
                                  status != JXL_DEC_ERROR && status != JXL_DEC_FULL_IMAGE;) {
        std::size_t size = 0;
        JxlDecoderImageOutBufferSize(decoder, &format, &size);
        picture.resize(size);
        JxlDecoderSetImageOutBuffer(decoder, &format, picture.data(), size);
    }
    JxlDecoderDestroy(decoder);
}

// As a phone writes it: 512 x 512 tiles under a grid, about the size a phone writes for 12
// megapixels (2 to 4 MB), even of this grainy picture.
std::vector<std::uint8_t> heicLikeAPhone(const RgbPicture& picture)
{
    return test::encodeTestHeifGrid(picture, 512, 512, 1, 50);
}

struct Format {
    const char* what;
    const char* name;
    std::vector<std::uint8_t> (*encode)(const RgbPicture&);
    void (*decode)(const ByteBuffer&);
    void (*decodeFile)(const std::string&) = nullptr;  // for a library that reads a file itself
    int width = kWidth, height = kHeight;
};

const Format kFormats[] = {
    {"HEIC", "photo.heic", [](const RgbPicture& p) { return heicLikeAPhone(p); }, decodeHeif},
    {"AVIF", "photo.avif",
     [](const RgbPicture& p) {
         test::HeifOptions o;
         o.avif = true;
         o.quality = 60;
         return test::encodeTestHeif(p, o);
     },
     decodeHeif},
    {"PNG", "photo.png", [](const RgbPicture& p) { return test::encodeTestPng(p); }, decodePng},
    {"WebP", "photo.webp", [](const RgbPicture& p) { return test::encodeTestWebp(p); }, decodeWebp},
    // A scan or an editor's export: 24 megapixels, LZW.
    {"TIFF", "photo.tif",
     [](const RgbPicture& p) {
         test::TiffOptions o;
         o.compression = COMPRESSION_LZW;
         return test::encodeTestTiff(p, o);
     },
     nullptr, decodeTiff, 6000, 4000},
    {"JXL", "photo.jxl", [](const RgbPicture& p) { return test::encodeTestJxl(p); }, decodeJxl},
};

bool onePhotoEach(const test::TempFolder& folder, int rounds)
{
    bool met = true;
    std::printf("one photo of each (%d x %d unless said), processor time, medians of %d rounds:\n",
                kWidth, kHeight, rounds);
    for (const Format& format : kFormats) {
        const RgbPicture picture = test::photoLikePicture(format.width, format.height, 7);
        const std::string path = folder.file(format.name);
        test::writeFileBytes(path, format.encode(picture));
        const RgbPicture fitted(640, 480);
        std::vector<double> mine, floor;
        ours(path);  // the decoder helper started
        for (int round = 0; round < rounds; ++round) {
            // The decoder helper's processor time is the conversion's too.
            mine.push_back(bench::usageFor([&] { ours(path); }).used.processorSeconds);
            floor.push_back(bench::processorSecondsFor([&] {
                if (format.decodeFile != nullptr) {
                    format.decodeFile(path);
                } else {
                    ByteBuffer bytes;
                    readWholeFile(path, bytes);
                    format.decode(bytes);
                }
                EncodedJpeg result;
                encodeJpeg(rowsOf(fitted), kResultQuality, result);
            }));
        }
        const double ratio = bench::median(mine) / bench::median(floor);
        met = met && ratio <= 1.10;
        std::printf(
            "  %-5s %6.1f MB: ours %7.1f ms, floor %7.1f ms, ratio %.3f (target at most 1.10)\n",
            format.what, test::readFileBytes(path).size() / 1e6, bench::median(mine) * 1e3,
            bench::median(floor) * 1e3, ratio);
    }
    return met;
}

bool heicFolder(const char* self, const test::TempFolder& folder, int rounds, int photos)
{
    const std::string set = folder.file("heic");
    const std::string out = folder.file("vips");
    std::filesystem::create_directory(set);
    std::filesystem::create_directory(out);
    std::size_t largest = 0;
    for (int i = 0; i < photos; ++i) {
        const std::vector<std::uint8_t> bytes =
            heicLikeAPhone(test::photoLikePicture(kWidth, kHeight, 100 + i));
        largest = std::max(largest, bytes.size());
        test::writeFileBytes(set + "/IMG_" + std::to_string(1000 + i) + ".HEIC", bytes);
    }
    std::vector<std::string> vips{"/usr/bin/vipsthumbnail", "--size", "640x480", "-o",
                                  out + "/%s.jpg"};
    for (int i = 0; i < photos; ++i)
        vips.push_back(set + "/IMG_" + std::to_string(1000 + i) + ".HEIC");
    std::vector<double> mine, theirs;
    for (int round = 0; round < rounds; ++round) {
        mine.push_back(bench::launchProcess(self, {DRUVENKE_BATCH, "--quiet", set}).seconds);
        theirs.push_back(bench::launchProcess(self, vips).seconds);
    }
    const double ratio = bench::median(mine) / bench::median(theirs);
    std::printf("%d HEIC photos of %d x %d, wall clock, medians of %d rounds:\n", photos, kWidth,
                kHeight, rounds);
    std::printf("  druvenke-batch, every core: %7.0f ms\n", bench::median(mine) * 1e3);
    std::printf("  vipsthumbnail --size 640x480: %5.0f ms\n", bench::median(theirs) * 1e3);
    std::printf("  ratio %.3f (target at most 0.45)\n", ratio);

    const std::string one = folder.file("one");
    std::filesystem::create_directory(one);
    test::writeFileBytes(one + "/IMG_1000.HEIC", test::readFileBytes(set + "/IMG_1000.HEIC"));
    const bench::ProcessRun single =
        bench::launchProcess(self, {DRUVENKE_BATCH, "--quiet", "--jobs", "1", one});
    const std::size_t working =
        largest + static_cast<std::size_t>(kWidth) * kHeight * 3 + 640 * 480 * 3;
    std::printf("  peak memory of --jobs 1 on one photo: %.1f MB (file + decoded picture + canvas: "
                "%.1f MB)\n",
                single.peak / 1e6, working / 1e6);
    return ratio <= 0.45;
}

// A screenshot of a desktop: a flat background, windows with title bars, panels of text
// lines and a few buttons, as screenshots compress (a few hundred kilobytes).
RgbPicture screenshotLike(int width, int height, unsigned seed)
{
    RgbPicture picture(width, height);
    unsigned state = seed * 2654435761u + 1;
    const auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    const auto fill = [&picture](int x0, int y0, int x1, int y1, const std::uint8_t colour[3]) {
        for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x)
                std::copy(colour, colour + 3, picture.row(y) + 3 * x);
    };
    const std::uint8_t desktop[3] = {static_cast<std::uint8_t>(40 + next(60)), 70, 110};
    fill(0, 0, width, height, desktop);
    for (int window = 0; window < 3; ++window) {
        const int x0 = static_cast<int>(next(width / 2));
        const int y0 = static_cast<int>(next(height / 2));
        const int x1 = x0 + width / 3 + static_cast<int>(next(width / 3));
        const int y1 = y0 + height / 3 + static_cast<int>(next(height / 3));
        const std::uint8_t white[3] = {250, 250, 250};
        const std::uint8_t title[3] = {60, 60, static_cast<std::uint8_t>(80 + next(100))};
        const std::uint8_t ink[3] = {20, 20, 20};
        fill(x0, y0, x1, y1, white);
        fill(x0, y0, x1, y0 + 24, title);
        // Lines of words: dark runs of varying length, like text at a glance.
        for (int y = y0 + 36; y + 10 < y1; y += 18) {
            for (int x = x0 + 8; x < x1 - 40;) {
                const int word = 10 + static_cast<int>(next(50));
                for (int row = y; row < y + 10; ++row)
                    for (int dot = x; dot < std::min(x + word, x1 - 8); dot += 1 + next(2))
                        if (row < picture.height && dot < picture.width)
                            std::copy(ink, ink + 3, picture.row(row) + 3 * dot);
                x += word + 6;
            }
        }
    }
    return picture;
}

std::map<std::string, std::vector<std::uint8_t>> resultsIn(const std::string& folder)
{
    std::map<std::string, std::vector<std::uint8_t>> results;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/Foto per Tarvoleni"))
        results[entry.path().filename().string()] = test::readFileBytes(entry.path().string());
    return results;
}

// 200 screenshots of the sizes screens have, every core and --jobs 1, against previous when
// given.
bool screenshots(const char* self, const test::TempFolder& folder, int rounds,
                 const std::string& previous)
{
    const std::string set = folder.file("screenshots");
    std::filesystem::create_directory(set);
    const int sizes[][2] = {{1280, 800}, {1366, 768}, {1920, 1080}, {1024, 768}, {800, 600}};
    std::size_t bytes = 0;
    for (int i = 0; i < 200; ++i) {
        const auto& size = sizes[i % 5];
        const std::vector<std::uint8_t> png =
            test::encodeTestPng(screenshotLike(size[0], size[1], static_cast<unsigned>(i)));
        bytes += png.size();
        test::writeFileBytes(set + "/Screenshot_" + std::to_string(1000 + i) + ".png", png);
    }
    const std::string jobs = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> programs{DRUVENKE_BATCH};
    if (!previous.empty())
        programs.push_back(previous);
    // Wall clock on every core and processor time on one, per program.
    std::vector<std::vector<double>> every(programs.size()), one(programs.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            every[p].push_back(
                bench::launchProcess(self, {programs[p], "--quiet", "--jobs", jobs, set}).seconds);
            one[p].push_back(
                bench::launchProcess(self, {programs[p], "--quiet", "--jobs", "1", set}).processor);
        }
    }
    std::printf("200 PNG screenshots (%.1f MB), medians of %d rounds:\n", bytes / 1e6, rounds);
    std::printf("  druvenke-batch, every core: %7.0f ms wall clock; --jobs 1: %7.0f ms processor\n",
                bench::median(every[0]) * 1e3, bench::median(one[0]) * 1e3);
    if (previous.empty())
        return true;
    std::printf("  previous build, every core: %7.0f ms wall clock; --jobs 1: %7.0f ms processor\n",
                bench::median(every[1]) * 1e3, bench::median(one[1]) * 1e3);
    const double wall = bench::median(every[0]) / bench::median(every[1]);
    const double cpu = bench::median(one[0]) / bench::median(one[1]);
    bench::launchProcess(self, {programs[0], "--quiet", set});
    const auto mine = resultsIn(set);
    bench::launchProcess(self, {programs[1], "--quiet", set});
    const bool same = mine == resultsIn(set);
    std::printf("  every core against the previous: %.3f, --jobs 1: %.3f (target at most 1.05); "
                "results %s\n",
                wall, cpu, same ? "the same bytes" : "DIFFERENT");
    return wall <= 1.05 && cpu <= 1.05 && same;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--launch")
        return bench::launchMode(argc, argv);
    std::vector<std::string> numbers;
    std::string previous;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--previous" && i + 1 < argc)
            previous = argv[++i];
        else
            numbers.push_back(argv[i]);
    }
    const int rounds = numbers.size() > 0 ? std::atoi(numbers[0].c_str()) : 5;
    const int photos = numbers.size() > 1 ? std::atoi(numbers[1].c_str()) : 8;
    test::TempFolder folder;
    bool met = onePhotoEach(folder, rounds);
    met = heicFolder(argv[0], folder, rounds, photos) && met;
    met = screenshots(argv[0], folder, rounds, previous) && met;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
