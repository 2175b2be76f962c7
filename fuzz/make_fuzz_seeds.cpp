// Writes the fuzzers' seed corpora: make_fuzz_seeds BITMAP_FOLDER JPEG_FOLDER (both exist).
// The bitmaps are the tests' own, in every form the reader takes; the JPEGs are small ones in
// the forms photos come in.
#include <cstdio>
#include <string>

#include "tests/support/bitmap_fixture.h"
#include "tests/support/jpeg_test_support.h"

namespace {

using druvenke::test::JpegOptions;

void writeBitmaps(const std::string& folder)
{
    for (const druvenke::test::BitmapForm& form : druvenke::test::everyBitmapForm()) {
        const int colours = druvenke::test::coloursOf(form);
        druvenke::test::writeFileBytes(
            folder + "/" + form.name + ".bmp",
            druvenke::test::encodeBitmap(druvenke::test::knownColours(5, 3, colours), form));
    }
}

void writeJpegs(const std::string& folder)
{
    struct Seed {
        const char* name;
        int width, height;
        JpegOptions options;
    };
    auto with = [](auto change) {
        JpegOptions options;
        options.quality = 50;
        change(options);
        return options;
    };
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
    };
    for (const Seed& seed : seeds) {
        const druvenke::RgbPicture picture =
            druvenke::test::photoLikePicture(seed.width, seed.height);
        druvenke::test::writeFileBytes(folder + "/" + seed.name + ".jpg",
                                       druvenke::test::encodeTestJpeg(picture, seed.options));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds BITMAP_FOLDER JPEG_FOLDER\n");
        return 2;
    }
    writeBitmaps(argv[1]);
    writeJpegs(argv[2]);
    return 0;
}
