#include "conversion/scaling/block_average.h"

#include <algorithm>
#include <vector>

namespace druvenke {
namespace {

// A sample over white: what a viewer shows for a pixel that lets the page through.
inline std::uint32_t overWhite(std::uint32_t value, std::uint32_t alpha, std::uint32_t full)
{
    return (value * alpha + full * (full - alpha) + full / 2) / full;
}

// Adds count samples into their sums. The compiler makes vector additions of the first loop
// (at -O2 only of a loop whose length is a multiple of the vector's, and whose pointers are
// known apart), where summing each block's pixels in place stays scalar.
template <typename Sample>
void addSamples(const Sample* __restrict samples, std::size_t count, std::uint32_t* __restrict sums)
{
    const std::size_t whole = count / 16 * 16;
    for (std::size_t i = 0; i < whole; ++i)
        sums[i] += samples[i];
    for (std::size_t i = whole; i < count; ++i)
        sums[i] += samples[i];
}

// Adds one row's samples into the sums of their columns.
template <typename Sample, int Channels>
void addColumns(const Sample* row, int width, std::uint32_t full, std::uint32_t* columns)
{
    if constexpr (Channels == 4) {
        for (int x = 0; x < width; ++x, row += 4, columns += 3) {
            for (int c = 0; c < 3; ++c)
                columns[c] += overWhite(row[c], row[3], full);
        }
    } else {
        addSamples(row, static_cast<std::size_t>(width) * 3, columns);
    }
}

// Each block's columns added up and divided by the block's pixels, rounded.
template <typename Sample>
void averages(const std::uint32_t* columns, int outWidth, int width, int rows, int scale,
              Sample* out)
{
    for (int ox = 0; ox < outWidth; ++ox, out += 3) {
        const int count = std::min(scale, width - ox * scale);
        std::uint32_t red = 0, green = 0, blue = 0;
        for (int x = 0; x < count; ++x, columns += 3) {
            red += columns[0];
            green += columns[1];
            blue += columns[2];
        }
        const auto pixels = static_cast<std::uint32_t>(count * rows);
        out[0] = static_cast<Sample>((red + pixels / 2) / pixels);
        out[1] = static_cast<Sample>((green + pixels / 2) / pixels);
        out[2] = static_cast<Sample>((blue + pixels / 2) / pixels);
    }
}

template <typename Sample>
void averageRows(const SamplePicture& picture, int scale, const SrgbConversion& wideToSrgb,
                 DecodedRowSink& sink)
{
    const int outWidth = (picture.width + scale - 1) / scale;
    const int outHeight = (picture.height + scale - 1) / scale;
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(picture.width) * 3);
    std::vector<Sample> averaged(static_cast<std::size_t>(outWidth) * 3);
    std::vector<std::uint8_t> row(averaged.size());
    std::vector<std::uint8_t> scratch(picture.rows != nullptr ? picture.rowBytes() : 0);
    const std::uint32_t full = (std::uint32_t{1} << picture.bits) - 1;
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(columns.begin(), columns.end(), 0);
        const int first = oy * scale;
        const int rows = oy == outHeight - 1 ? picture.height - first : scale;
        for (int y = first; y < first + rows; ++y) {
            const auto* samples = reinterpret_cast<const Sample*>(picture.row(y, scratch.data()));
            if (picture.hasAlpha())
                addColumns<Sample, 4>(samples, picture.width, full, columns.data());
            else
                addColumns<Sample, 3>(samples, picture.width, full, columns.data());
        }
        averages(columns.data(), outWidth, picture.width, rows, scale, averaged.data());
        if constexpr (sizeof(Sample) == 1) {
            sink.takeRow(oy, averaged.data());
        } else {
            // Samples of fewer than 16 bits are spread over the whole range first.
            if (picture.bits < 16) {
                for (std::uint16_t& sample : averaged)
                    sample = static_cast<std::uint16_t>((sample * 65535u + full / 2) / full);
            }
            if (wideToSrgb) {
                wideToSrgb.convertWide(averaged.data(), row.data(),
                                       static_cast<std::size_t>(outWidth));
            } else {
                for (std::size_t i = 0; i < row.size(); ++i)
                    row[i] = static_cast<std::uint8_t>((averaged[i] * 255u + 32767u) / 65535u);
            }
            sink.takeRow(oy, row.data());
        }
    }
}

}  // namespace

void averageBlocks(const SamplePicture& picture, int scale, const SrgbConversion& wideToSrgb,
                   DecodedRowSink& sink)
{
    // Nothing to average or composite: the rows go on where they lie.
    if (scale == 1 && !picture.wide && !picture.hasAlpha()) {
        std::vector<std::uint8_t> scratch(picture.rows != nullptr ? picture.rowBytes() : 0);
        for (int y = 0; y < picture.height; ++y)
            sink.takeRow(y, picture.row(y, scratch.data()));
        return;
    }
    if (picture.wide)
        averageRows<std::uint16_t>(picture, scale, wideToSrgb, sink);
    else
        averageRows<std::uint8_t>(picture, scale, wideToSrgb, sink);
}

}  // namespace druvenke
