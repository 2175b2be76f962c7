#include "conversion/base/picture_bomb.h"

#include <algorithm>

namespace druvenke {
namespace {

// A small file may declare a picture this large whatever its size...
constexpr std::uint64_t kPixelsFloor = std::uint64_t{8} << 20;
// ...and beyond it no more pixels a byte than any real photo or screenshot compresses to
// (flat PNG screenshots reach a few hundred).
constexpr std::uint64_t kPixelsPerByte = 1024;

}  // namespace

std::uint64_t mostPixelsFor(std::size_t bytes)
{
    return std::max(kPixelsFloor, kPixelsPerByte * static_cast<std::uint64_t>(bytes));
}

bool isPictureBomb(std::uint64_t pixels, std::size_t bytes)
{
    return pixels > mostPixelsFor(bytes);
}

}  // namespace druvenke
