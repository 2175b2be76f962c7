#include "conversion/wall/helper_limits.h"

#include <algorithm>

#include "conversion/base/memory_budget.h"
#include "conversion/base/picture_bomb.h"

namespace druvenke::wall {
namespace {

constexpr std::size_t kOpeningMemory = std::size_t{64} << 20;
// Any photo may take this long; a machine many times slower than a phone decodes a 12
// megapixel HEIC in a few seconds.
constexpr int kBaseSeconds = 5;
// And a second more for every so many pixels it declares.
constexpr std::uint64_t kPixelsASecond = std::uint64_t{4} << 20;

}  // namespace

HelperLimits openingLimits()
{
    return {kOpeningMemory + kHelperMargin, kBaseSeconds};
}

HelperLimits decodingLimits(std::uint64_t pixels, std::size_t decodingBytes, std::size_t photoBytes)
{
    const std::size_t own = decodingBytes - std::min(decodingBytes, photoBytes);
    // The size a helper claims counts only as far as a file of this size can hold it.
    const std::uint64_t seconds =
        kBaseSeconds + std::min(pixels, mostPixelsFor(photoBytes)) / kPixelsASecond;
    // A decoder's own frames and the copies a library makes between its stages (dav1d's
    // picture beside libheif's planes) add up to half as much again.
    return {std::min(own + own / 2 + kHelperMargin, helperMemoryCeiling()),
            static_cast<int>(std::min<std::uint64_t>(seconds, 3600))};
}

std::size_t helperMemoryCeiling()
{
    return kMemoryBudget + kHelperMargin;
}

}  // namespace druvenke::wall
