// Writes the fuzzers' seed corpora: make_fuzz_seeds FOLDER writes each fuzzer's into
// FOLDER/<fuzzer>/. The seeds of the formats read by a library are small photos in the forms
// the tests make, and each of them cut in half.
// The bitmaps are the tests' own, in every form the reader takes; the JPEGs are small ones in
// the forms photos come in. Both get the hostile files of the faults found so far, so that
// every fuzzing run checks them again first.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "tests/support/bitmap_fixture.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/heif_grid_fixture.h"
#include "tests/support/hostile_jpeg.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/jxl_fixture.h"
#include "tests/support/tiff_fixture.h"

namespace {

using druvenke::test::JpegOptions;

// Each bitmap form gets a 5 x 3 seed. The same bytes, patched in place, then become the oversized
// ones; each patch rewrites both width and height, so the second oversized file keeps none of the
// first one's sizes.
void writeBitmaps(const std::string& folder)
{
    for (const druvenke::test::BitmapForm& form : druvenke::test::everyBitmapForm()) {
        const int colours = druvenke::test::coloursOf(form);
        std::vector<std::uint8_t> bytes =
            druvenke::test::encodeBitmap(druvenke::test::knownColours(5, 3, colours), form);
        druvenke::test::writeFileBytes(folder + "/" + form.name + ".bmp", bytes);
        // A few bytes claiming a picture far beyond the budget.
        if (form.headerSize >= 40) {
            // 8192 x 8192 at three bytes a pixel would take 192 MiB, three times fuzz::kBudget,
            // from a file no bigger than the 5 x 3 seed.
            druvenke::test::set32(bytes, druvenke::test::at::kWidth, 8192);
            druvenke::test::set32(bytes, druvenke::test::at::kHeight, 8192);
            druvenke::test::writeFileBytes(folder + "/claims-8192x8192-" + form.name + ".bmp",
                                           bytes);
        }
        // Rows encoded where they lie, claiming more pixels than the budget has bytes: the
        // encoder once reserved a byte for each.
        if (form.headerSize == 40 && form.bitCount == 24 && form.compression == 0 &&
            !form.topDown) {
            // The uncompressed, bottom-up 24-bit form with a 40-byte header is the one seeded for
            // this. 31488 x 8192 is 257,949,696 pixels, against the 67,108,864 bytes of
            // fuzz::kBudget.
            druvenke::test::set32(bytes, druvenke::test::at::kWidth, 31488);
            druvenke::test::set32(bytes, druvenke::test::at::kHeight, 8192);
            druvenke::test::writeFileBytes(folder + "/claims-31488x8192-" + form.name + ".bmp",
                                           bytes);
        }
    }
    // A file of no bytes at all, which the reader must refuse like any other.
    druvenke::test::writeFileBytes(folder + "/empty.bmp", {});
    // An end-of-bitmap code alone declaring a huge picture: hundreds of megabytes to decode.
    druvenke::test::writeFileBytes(folder + "/rle8-eob-declaring-16384x16384.bmp",
                                   druvenke::test::endOfBitmapOnly(8));
    druvenke::test::writeFileBytes(folder + "/rle4-eob-declaring-65500x4098.bmp",
                                   druvenke::test::endOfBitmapOnly(4));
}

// The hostile JPEGs, each after the fault it once caused.
void writeHostileJpegs(const std::string& folder)
{
    using namespace druvenke::test;
    const std::vector<std::uint8_t> baseline = encodeTestJpeg(photoLikePicture(64, 48));
    std::vector<std::uint8_t> truncated = baseline;
    // Keeps half the bytes, rounded down, so the file ends partway through.
    truncated.resize(truncated.size() / 2);
    // Each file is named for what it claims or holds, and each is written whole as built; none
    // gets a cut half.
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"progressive-444-declaring-16384.jpg", hugeProgressiveJpeg(16384, 16384, true)},
        {"progressive-declaring-65500.jpg", hugeProgressiveJpeg(65500, 65500, false)},
        {"baseline-declaring-65500.jpg", declaringSize(baseline, 65500, 65500)},
        {"many-scans.jpg", manyScansJpeg(300)},
        {"grey-scans-declaring-4000.jpg", declaringSize(manyScansJpeg(99, true), 4000, 4000)},
        {"app1-padded.jpg", paddedWithApp1(baseline, 20, baseline)},
        // 1.4 MB of empty profile pieces: collecting them once took 15 s, the square of their
        // number.
        {"empty-profile-pieces.jpg", emptyProfilePieces(baseline, 80000)},
        {"truncated-scan.jpg", truncated},
        {"empty.jpg", {}},
    };
    for (const auto& [name, bytes] : files)
        writeFileBytes(folder + "/" + name, bytes);
}

void writeJpegs(const std::string& folder)
{
    struct Seed {
        const char* name;
        int width, height;
        JpegOptions options;
    };
    // Builds a seed's options from quality 50 plus one change. The parameter is generic, so each
    // seed's lambda, which takes JpegOptions by reference, can be passed as written.
    auto with = [](auto change) {
        JpegOptions options;
        options.quality = 50;
        change(options);
        return options;
    };
    // One seed per form photos come in. ycck sets cmyk as well, and the profiled seeds give the
    // colour conversion RGB, grey and CMYK profiles to read.
    const Seed seeds[] = {
        {"baseline", 40, 30, with([](JpegOptions&) {})},
        {"progressive", 40, 30, with([](JpegOptions& o) { o.progressive = true; })},
        {"grey", 40, 30, with([](JpegOptions& o) { o.grayscale = true; })},
        {"arithmetic", 40, 30, with([](JpegOptions& o) { o.arithmetic = true; })},
        {"cmyk", 24, 16, with([](JpegOptions& o) { o.cmyk = true; })},
        {"ycck", 24, 16, with([](JpegOptions& o) { o.cmyk = o.ycck = true; })},
        {"turned", 30, 40, with([](JpegOptions& o) { o.orientation = 6; })},
        {"full-chroma", 40, 30, with([](JpegOptions& o) { o.fullChroma = true; })},
        {"wide-half-scale", 1400, 40, with([](JpegOptions& o) { o.progressive = true; })},
        {"display-p3", 40, 30,
         with([](JpegOptions& o) { o.iccProfile = druvenke::test::displayP3Profile(); })},
        {"grey-gamma-1.8", 40, 30, with([](JpegOptions& o) {
             o.grayscale = true;
             o.iccProfile = druvenke::test::greyGamma18Profile();
         })},
        {"cmyk-profile", 24, 16, with([](JpegOptions& o) {
             o.cmyk = true;
             o.iccProfile = druvenke::test::swappedInksCmykProfile();
         })},
        // Decoded at 1/8 by the harness with its AC scans skipped.
        {"progressive-444-restarts", 48, 32, with([](JpegOptions& o) {
             o.progressive = o.fullChroma = true;
             o.restartInterval = 2;
         })},
    };
    // Every seed draws the same photo-like picture at its own size, so the seeds differ only in
    // how they are encoded.
    for (const Seed& seed : seeds) {
        const druvenke::RgbPicture picture =
            druvenke::test::photoLikePicture(seed.width, seed.height);
        druvenke::test::writeFileBytes(folder + "/" + seed.name + ".jpg",
                                       druvenke::test::encodeTestJpeg(picture, seed.options));
    }
}

using Encoded = std::pair<const char*, std::vector<std::uint8_t>>;

// Each seed, and its first half: a file cut short.
void writeSeeds(const std::string& folder, const char* extension, const std::vector<Encoded>& seeds)
{
    // Writes each seed and, as cut-NAME, its first half, with the size halved and rounded down: a
    // 101-byte seed gives a 50-byte cut, and an empty one an empty cut.
    for (const auto& [name, bytes] : seeds) {
        druvenke::test::writeFileBytes(folder + "/" + name + extension, bytes);
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
        druvenke::test::writeFileBytes(folder + "/cut-" + name + extension, cut);
    }
}

// Seeds turned both by rotation and by EXIF orientation 6, at 10 bits, as AVIF with alpha, and as
// a grid, each with its cut half.
void writeHeifSeeds(const std::string& folder)
{
    using namespace druvenke::test;
    const druvenke::RgbPicture picture = photoLikePicture(40, 24);
    HeifOptions turned;
    turned.rotation = 6;
    turned.exifOrientation = 6;
    HeifOptions wide;
    wide.bitDepth = 10;
    wide.nclxPrimaries = 9;
    wide.nclxTransfer = 16;
    HeifOptions avif;
    avif.avif = true;
    // One alpha value per pixel of the 40 x 24 picture, 960 in all, each 100, so the picture is
    // neither opaque nor clear.
    avif.alpha = std::vector<std::uint8_t>(40 * 24, 100);
    // A 150 x 100 picture in 64 x 64 tiles needs 3 x 2 of them, 150 / 64 and 100 / 64 rounded up,
    // with the last column and row only partly filled.
    writeSeeds(folder, ".heic",
               {{"plain", encodeTestHeif(picture)},
                {"turned", encodeTestHeif(picture, turned)},
                {"pq-10-bit", encodeTestHeif(picture, wide)},
                {"avif-alpha", encodeTestHeif(picture, avif)},
                // 3 x 2 of the smallest tiles libheif encodes alone.
                {"grid-turned", encodeTestHeifGrid(quadrantPicture(150, 100), 64, 64, 6)}});
}

// Interlacing, 16 bits and a profile in one seed; alpha with orientation 6 in another.
void writePngSeeds(const std::string& folder)
{
    using namespace druvenke::test;
    const druvenke::RgbPicture picture = photoLikePicture(40, 24);
    PngOptions interlaced;
    interlaced.interlaced = true;
    interlaced.bitDepth = 16;
    interlaced.iccProfile = displayP3Profile();
    PngOptions transparent;
    transparent.alpha = std::vector<std::uint8_t>(40 * 24, 100);
    transparent.orientation = 6;
    writeSeeds(folder, ".png",
               {{"plain", encodeTestPng(picture)},
                {"interlaced-16-bit-p3", encodeTestPng(picture, interlaced)},
                {"alpha-turned", encodeTestPng(picture, transparent)}});
}

// The lossless seed has alpha and the animated one a second frame, so headerOf reads both with
// four channels.
void writeWebpSeeds(const std::string& folder)
{
    using namespace druvenke::test;
    const druvenke::RgbPicture picture = photoLikePicture(40, 24);
    WebpOptions lossless;
    lossless.lossless = true;
    lossless.alpha = std::vector<std::uint8_t>(40 * 24, 100);
    WebpOptions animated;
    animated.laterFrames = {photoLikePicture(40, 24, 2)};
    animated.iccProfile = displayP3Profile();
    writeSeeds(folder, ".webp",
               {{"lossy", encodeTestWebp(picture)},
                {"lossless-alpha", encodeTestWebp(picture, lossless)},
                {"animated-p3", encodeTestWebp(picture, animated)}});
}

// Six TIFFs spread over the photometric kinds, bit depths of 1, 4 and 16, strips and tiles, LZW,
// Deflate, fax and JPEG compression, and classic and BigTIFF files. The palette and fax seeds draw
// the quadrant picture.
void writeTiffSeeds(const std::string& folder)
{
    using namespace druvenke::test;
    const druvenke::RgbPicture picture = photoLikePicture(40, 24);
    TiffOptions lzw;
    lzw.compression = COMPRESSION_LZW;
    lzw.orientation = 6;
    TiffOptions tiled;
    tiled.bits = 16;
    tiled.tileSide = 16;
    tiled.compression = COMPRESSION_ADOBE_DEFLATE;
    tiled.iccProfile = displayP3Profile();
    TiffOptions palette;
    palette.photometric = PHOTOMETRIC_PALETTE;
    palette.bits = 4;
    TiffOptions fax;
    fax.photometric = PHOTOMETRIC_MINISWHITE;
    fax.bits = 1;
    fax.compression = COMPRESSION_CCITTFAX4;
    TiffOptions ycc;
    ycc.photometric = PHOTOMETRIC_YCBCR;
    ycc.compression = COMPRESSION_JPEG;
    TiffOptions cmyk;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    cmyk.alpha = std::vector<std::uint8_t>(40 * 24, 100);
    cmyk.bigTiff = true;
    const druvenke::RgbPicture quadrants = quadrantPicture(40, 24);
    writeSeeds(folder, ".tif",
               {{"lzw-turned", encodeTestTiff(picture, lzw)},
                {"tiled-16-bit-p3", encodeTestTiff(picture, tiled)},
                {"palette-4-bit", encodeTestTiff(quadrants, palette)},
                {"fax-g4", encodeTestTiff(quadrants, fax)},
                {"jpeg-ycbcr", encodeTestTiff(picture, ycc)},
                {"bigtiff-cmyk-alpha", encodeTestTiff(picture, cmyk)}});
}

// Lossy; lossless with alpha and orientation 6; a two-frame animation with a profile; and grey.
void writeJxlSeeds(const std::string& folder)
{
    using namespace druvenke::test;
    const druvenke::RgbPicture picture = photoLikePicture(40, 24);
    JxlOptions lossless;
    lossless.lossless = true;
    lossless.alpha = std::vector<std::uint8_t>(40 * 24, 100);
    lossless.orientation = 6;
    JxlOptions animated;
    animated.laterFrames = {photoLikePicture(40, 24, 2)};
    animated.iccProfile = displayP3Profile();
    JxlOptions grey;
    grey.grey = true;
    writeSeeds(folder, ".jxl",
               {{"lossy", encodeTestJxl(picture)},
                {"lossless-alpha-turned", encodeTestJxl(picture, lossless)},
                {"animated-p3", encodeTestJxl(picture, animated)},
                {"grey", encodeTestJxl(picture, grey)}});
}

// JPEG seeds are not halved by writeSeeds; the hostile set holds its own truncated file.
void writeJpegSeeds(const std::string& folder)
{
    writeJpegs(folder);
    writeHostileJpegs(folder);
}

// Each fuzzer's seeds, by the fuzzer's name.
const std::pair<const char*, void (*)(const std::string&)> kSeeds[] = {
    {"fuzz_bitmap_reader", writeBitmaps}, {"fuzz_bitmap_rows", writeBitmaps},
    {"fuzz_jpeg_resize", writeJpegSeeds}, {"fuzz_heif_photo", writeHeifSeeds},
    {"fuzz_png_photo", writePngSeeds},    {"fuzz_webp_photo", writeWebpSeeds},
    {"fuzz_tiff_photo", writeTiffSeeds},  {"fuzz_jxl_photo", writeJxlSeeds},
};

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the folder; anything else prints the usage and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n"
                             "writes each fuzzer's seeds into FOLDER/<fuzzer>/\n");
        return 2;
    }
    for (const auto& [fuzzer, write] : kSeeds) {
        const std::string folder = std::string(argv[1]) + "/" + fuzzer;
        // An existing folder is accepted, so the tool can run again on the same FOLDER. FOLDER
        // itself must already exist, or mkdir fails and the run stops with 1.
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            std::perror(folder.c_str());
            return 1;
        }
        // fuzz_bitmap_reader and fuzz_bitmap_rows both use writeBitmaps, so each gets its own
        // identical copy of the bitmap seeds.
        write(folder);
    }
    return 0;
}
