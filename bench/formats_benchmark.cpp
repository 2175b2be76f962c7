// Times the photo formats read by libraries against their floors, and a folder of HEIC photos
// against vipsthumbnail.
//
//   formats_benchmark [ROUNDS] [HEIC_PHOTOS]
//
// One photo of each format (a 12-megapixel photo-like picture): reading the file, the
// conversion into the box and the JPEG encoding of the result, in processor time, against the
// floor measured in the same rounds: reading the file, the library's own decoding of the whole
// picture and the encoding of a result of the same size (target at most 1.10). Then a folder
// of HEIC photos, with druvenke-batch on every core against `vipsthumbnail --size 640x480`
// (its default threads) on the same files, in wall-clock time (target at most 0.5 of
// vipsthumbnail's), and the peak memory of druvenke-batch --jobs 1 on one of them against the
// file, one decoded picture and the canvas.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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
    ByteBuffer bytes;
    readWholeFile(path, bytes);
    ReaderMemory memory;
    RgbPicture canvas;
    convertOnto(*photoFormatFor(path).open(bytes.data(), bytes.size()), 100, kResultBox, canvas,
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
        for (int round = 0; round < rounds; ++round) {
            // The decoder helper's processor time is the conversion's too.
            const double helperBefore = wall::helperProcessorSeconds();
            const double inProcess = bench::processorSecondsFor([&] { ours(path); });
            mine.push_back(inProcess + wall::helperProcessorSeconds() - helperBefore);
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
    std::printf("  ratio %.3f (target at most 0.5)\n", ratio);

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
    return ratio <= 0.5;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--launch")
        return bench::launchMode(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int photos = argc > 2 ? std::atoi(argv[2]) : 8;
    test::TempFolder folder;
    bool met = onePhotoEach(folder, rounds);
    met = heicFolder(argv[0], folder, rounds, photos) && met;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
