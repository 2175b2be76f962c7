/*
 * Checks averageBlocks against a plain per-pixel computation of the same result, over RGB and RGBA
 * samples of 8, 10 and 16 bits and block sides from 1 to 8. Each case lays its samples out as the
 * bytes of a SamplePicture, lets averageBlocks hand its rows to a collecting sink, and compares
 * the whole result byte for byte. Blocks cut off at the right and bottom edges average only the
 * pixels that exist.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "conversion/scaling/block_average.h"

namespace druvenke {
namespace {

struct CollectedRows final : DecodedRowSink {
    int width = 0;
    std::vector<std::uint8_t> pixels;
    // Rows must come in order from 0: row y is only accepted when y full rows of width pixels are
    // already held. Width must be set before averaging starts.
    void takeRow(int y, const std::uint8_t* row) override
    {
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(y) * width * 3) << "rows out of order";
        pixels.insert(pixels.end(), row, row + static_cast<std::size_t>(width) * 3);
    }
};

// Samples that differ from pixel to pixel and channel to channel, alpha included.
std::vector<std::uint16_t> samplesOf(int width, int height, int channels, int bits)
{
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height * channels);
    const std::uint32_t full = (1u << bits) - 1;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>((i * 2654435761u >> 7) % (full + 1));
    return samples;
}

// The plain definition, pixel by pixel: each block's mean over white, in 8 bits.
std::vector<std::uint8_t> expectedAverages(const std::vector<std::uint16_t>& samples, int width,
                                           int height, int channels, int bits, int scale)
{
    const std::uint32_t full = (1u << bits) - 1;
    // Rounds up, so 13 columns at scale 4 give 4 blocks, the last covering column 12 alone.
    const int outWidth = (width + scale - 1) / scale;
    const int outHeight = (height + scale - 1) / scale;
    std::vector<std::uint8_t> out;
    for (int oy = 0; oy < outHeight; ++oy) {
        for (int ox = 0; ox < outWidth; ++ox) {
            for (int c = 0; c < 3; ++c) {
                std::uint32_t sum = 0, count = 0;
                for (int y = oy * scale; y < std::min(height, (oy + 1) * scale); ++y) {
                    for (int x = ox * scale; x < std::min(width, (ox + 1) * scale); ++x) {
                        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
                        std::uint32_t value = samples[at + c];
                        if (channels == 4) {
                            const std::uint32_t alpha = samples[at + 3];
                            // Composites over white with rounding: at 8 bits, value 0 with alpha 0
                            // gives (0 + 65025 + 127) / 255 = 255.
                            value = (value * alpha + full * (full - alpha) + full / 2) / full;
                        }
                        sum += value;
                        ++count;
                    }
                }
                // Count is never zero, since each block starts inside the picture.
                std::uint32_t mean = (sum + count / 2) / count;
                if (bits > 8) {
                    // Other depths are first widened to 16 bits and then narrowed to 8, each step
                    // rounded: 1023 at 10 bits gives 65535, then 255.
                    if (bits < 16)
                        mean = (mean * 65535u + full / 2) / full;
                    mean = (mean * 255u + 32767u) / 65535u;
                }
                out.push_back(static_cast<std::uint8_t>(mean));
            }
        }
    }
    return out;
}

TEST(AverageBlocks, EachPixelIsItsBlocksMeanOverWhiteEdgesIncluded)
{
    struct Case {
        const char* name;
        int width, height, channels, bits, scale;
    };
    const Case cases[] = {
        {"8 bits, whole blocks", 16, 8, 3, 8, 8},
        {"8 bits, part blocks at the right and bottom", 13, 11, 3, 8, 4},
        {"8 bits, a picture narrower than a block", 3, 5, 3, 8, 8},
        {"8 bits with alpha", 10, 7, 4, 8, 3},
        {"8 bits with alpha, unscaled", 5, 3, 4, 8, 1},
        {"16 bits", 9, 9, 3, 16, 2},
        {"16 bits with alpha", 7, 6, 4, 16, 5},
        {"10 bits", 11, 4, 3, 10, 8},
        {"16 bits, unscaled", 4, 2, 3, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint16_t> samples = samplesOf(c.width, c.height, c.channels, c.bits);
        std::vector<std::uint8_t> bytes;
        if (c.bits == 8) {
            bytes.assign(samples.begin(), samples.end());
        } else {
            bytes.resize(samples.size() * 2);
            std::memcpy(bytes.data(), samples.data(), bytes.size());
        }
        SamplePicture picture;
        picture.width = c.width;
        picture.height = c.height;
        picture.channels = c.channels;
        picture.wide = c.bits > 8;
        picture.bits = c.bits;
        picture.data = bytes.data();
        picture.stride = picture.rowBytes();
        CollectedRows rows;
        // This must equal the output width the averaging produces, or the sink's order check and
        // row length go wrong.
        rows.width = (c.width + c.scale - 1) / c.scale;
        averageBlocks(picture, c.scale, SrgbConversion(), rows);
        EXPECT_EQ(rows.pixels,
                  expectedAverages(samples, c.width, c.height, c.channels, c.bits, c.scale));
    }
}

}  // namespace
}  // namespace druvenke
