/*
 * Checks that a picture given as separate sample planes and read through PlanarRows block-averages
 * to exactly the same RGB pixels as the same samples laid out interleaved. TwoLayouts fills both
 * layouts from one formula. averaged runs averageBlocks with sRGB conversion into a new picture.
 * The test compares the two results for colour, grey, alpha and 16-bit pictures at two scales.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/base/picture_sink.h"
#include "conversion/base/planar_rows.h"
#include "conversion/colour/colour_profile.h"
#include "conversion/scaling/block_average.h"

namespace druvenke {
namespace {

// One picture twice: interleaved, and as the planes a decoder keeps (rows padded, as
// decoders pad them). Samples vary by pixel and channel so that a swapped plane shows.
struct TwoLayouts {
    SamplePicture interleaved;
    std::vector<std::uint8_t> samples;
    SamplePlanes planes;
    std::vector<std::vector<std::uint8_t>> planeBytes;

    // A grey picture still has 3 or 4 interleaved channels, but in planes only plane 0, plus plane
    // 3 with alpha. A plane that is not used gets no buffer. Each plane row is 16 bytes longer
    // than its samples, so a reader that ignores the stride would read padding.
    TwoLayouts(int width, int height, bool grey, bool alpha, bool wide)
    {
        const int channels = alpha ? 4 : 3;
        const std::size_t sample = wide ? 2 : 1;
        const int maximum = wide ? 1023 : 255;
        interleaved = {width,
                       height,
                       channels,
                       wide,
                       wide ? 10 : 8,
                       nullptr,
                       static_cast<std::size_t>(width) * channels * sample};
        samples.resize(interleaved.stride * height);
        planes.wide = wide;
        const int planeCount = 4;
        planeBytes.resize(planeCount);
        for (int p = 0; p < planeCount; ++p) {
            if ((grey && (p == 1 || p == 2)) || (p == 3 && !alpha))
                continue;
            planes.stride[p] = static_cast<std::size_t>(width) * sample + 16;
            planeBytes[p].resize(planes.stride[p] * height);
            planes.plane[p] = planeBytes[p].data();
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    // In grey, all three colour channels take plane 0's value, so the interleaved
                    // pixel is grey. For example, x = 1, y = 2 gives 37 + 22 = 59 in every colour
                    // channel, where a colour picture's plane 1 would hold 160.
                    const int p = grey && c < 3 ? 0 : c;
                    const int value = (x * 37 + y * 11 + p * 101) % (maximum + 1);
                    put(samples.data() + interleaved.stride * y, x * channels + c, value, wide);
                    put(planeBytes[p].data() + planes.stride[p] * y, x, value, wide);
                }
            }
        }
        // Taken after the last resize of samples, so the pointer stays valid.
        interleaved.data = samples.data();
    }

    static void put(std::uint8_t* row, int index, int value, bool wide)
    {
        if (wide) {
            // 16-bit samples are stored in host byte order, and the values stay below 1024 to fit
            // the 10 bits declared.
            const auto sample = static_cast<std::uint16_t>(value);
            std::memcpy(row + 2 * index, &sample, 2);
        } else {
            row[index] = static_cast<std::uint8_t>(value);
        }
    }
};

RgbPicture averaged(const SamplePicture& picture, int scale)
{
    // Rounds up so that a partial edge block still gets an output pixel: 37 x 21 at scale 3 gives
    // 13 x 7.
    RgbPicture out((picture.width + scale - 1) / scale, (picture.height + scale - 1) / scale);
    PictureSink sink(out);
    averageBlocks(picture, scale, SrgbConversion(), sink);
    return out;
}

TEST(PlanarRows, PlanesAverageAsTheSamePictureInterleaved)
{
    struct Case {
        const char* name;
        bool grey, alpha, wide;
    };
    for (const Case c :
         {Case{"RGB", false, false, false}, Case{"grey and alpha", true, true, false},
          Case{"16-bit RGBA", false, true, true}, Case{"16-bit grey", true, false, true}}) {
        SCOPED_TRACE(c.name);
        const TwoLayouts layouts(37, 21, c.grey, c.alpha, c.wide);
        const PlanarRows rows(layouts.planes, layouts.interleaved.width);
        // The copy has no interleaved data or stride, so averageBlocks can reach its samples only
        // through rows.
        SamplePicture planar = layouts.interleaved;
        planar.data = nullptr;
        planar.stride = 0;
        planar.rows = &rows;
        // Scale 3 divides neither 37 nor 21, so the last block of each row and column is partial.
        for (const int scale : {1, 3}) {
            SCOPED_TRACE(scale);
            EXPECT_EQ(averaged(planar, scale).pixels, averaged(layouts.interleaved, scale).pixels);
        }
    }
}

}  // namespace
}  // namespace druvenke
