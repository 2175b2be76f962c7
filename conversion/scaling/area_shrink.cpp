#include "conversion/scaling/area_shrink.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace druvenke {
namespace {

// One source pixel's share of a result pixel.
struct Tap {
    int source;
    float weight;
};

// For each of count result positions along a side of sourceCount pixels, the source pixels
// it covers with the fraction of each that lies under it, normalised to sum 1.
std::vector<std::vector<Tap>> tapsAlong(int count, int sourceCount)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(count));
    const double step = static_cast<double>(sourceCount) / count;
    for (int i = 0; i < count; ++i) {
        const double begin = i * step;
        const double end = std::min<double>(sourceCount, begin + step);
        for (int s = static_cast<int>(begin); s < end && s < sourceCount; ++s) {
            const double cover = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            if (cover > 0)
                taps[i].push_back({s, static_cast<float>(cover / step)});
        }
    }
    return taps;
}

}  // namespace

RgbPicture shrinkByArea(const RgbPicture& source, int width, int height)
{
    const auto columns = tapsAlong(width, source.width);
    const auto rows = tapsAlong(height, source.height);
    RgbPicture result(width, height);
    // One result row at a time: the source rows under it are averaged into sums, then the
    // columns of the sums.
    std::vector<float> sums(static_cast<std::size_t>(source.width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (const Tap& row : rows[y]) {
            const std::uint8_t* from = source.row(row.source);
            for (std::size_t i = 0; i < sums.size(); ++i)
                sums[i] += row.weight * from[i];
        }
        std::uint8_t* to = result.row(y);
        for (int x = 0; x < width; ++x) {
            float pixel[3] = {0, 0, 0};
            for (const Tap& column : columns[x]) {
                const float* sum = &sums[static_cast<std::size_t>(column.source) * 3];
                for (int c = 0; c < 3; ++c)
                    pixel[c] += column.weight * sum[c];
            }
            for (int c = 0; c < 3; ++c)
                *to++ = static_cast<std::uint8_t>(std::clamp(pixel[c] + 0.5f, 0.0f, 255.0f));
        }
    }
    return result;
}

}  // namespace druvenke
