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

// Adds one row's pixels into the sums of the output pixels whose blocks they fall in.
template <typename Sample, int Channels>
void addRow(const Sample* row, int width, int scale, std::uint32_t full, std::uint32_t* sums)
{
    for (int start = 0; start < width; start += scale, sums += 3) {
        const int end = std::min(width, start + scale);
        std::uint32_t red = 0, green = 0, blue = 0;
        for (int x = start; x < end; ++x, row += Channels) {
            if constexpr (Channels == 4) {
                red += overWhite(row[0], row[3], full);
                green += overWhite(row[1], row[3], full);
                blue += overWhite(row[2], row[3], full);
            } else {
                red += row[0];
                green += row[1];
                blue += row[2];
            }
        }
        sums[0] += red;
        sums[1] += green;
        sums[2] += blue;
    }
}

// Each sum divided by the pixels of its block, rounded.
template <typename Sample>
void averages(const std::uint32_t* sums, int outWidth, int width, int rows, int scale, Sample* out)
{
    for (int ox = 0; ox < outWidth; ++ox) {
        const int columns = ox == outWidth - 1 ? width - ox * scale : scale;
        const std::uint32_t count = static_cast<std::uint32_t>(columns * rows);
        for (int c = 0; c < 3; ++c)
            out[3 * ox + c] = static_cast<Sample>((sums[3 * ox + c] + count / 2) / count);
    }
}

template <typename Sample>
void averageRows(const SamplePicture& picture, int scale, const SrgbConversion& wideToSrgb,
                 DecodedRowSink& sink)
{
    const int outWidth = (picture.width + scale - 1) / scale;
    const int outHeight = (picture.height + scale - 1) / scale;
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(outWidth) * 3);
    std::vector<Sample> averaged(sums.size());
    std::vector<std::uint8_t> row(sums.size());
    std::vector<std::uint8_t> scratch(picture.rows != nullptr ? picture.rowBytes() : 0);
    const std::uint32_t full = (std::uint32_t{1} << picture.bits) - 1;
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int first = oy * scale;
        const int rows = oy == outHeight - 1 ? picture.height - first : scale;
        for (int y = first; y < first + rows; ++y) {
            const auto* samples = reinterpret_cast<const Sample*>(picture.row(y, scratch.data()));
            if (picture.hasAlpha())
                addRow<Sample, 4>(samples, picture.width, scale, full, sums.data());
            else
                addRow<Sample, 3>(samples, picture.width, scale, full, sums.data());
        }
        averages(sums.data(), outWidth, picture.width, rows, scale, averaged.data());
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
