// Arbitrary bytes to the bitmap reader: it may refuse them with a ConversionError, and nothing
// else may happen.
#include <cstddef>
#include <cstdint>

#include "conversion/bitmap_reader.h"
#include "conversion/conversion_error.h"

namespace {

// Larger pictures are legal, but zero-filling them on every run only slows the search.
constexpr std::int64_t kMostPixels = 4 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const druvenke::BitmapSize claimed = druvenke::readBitmapSize(data, size);
        if (static_cast<std::int64_t>(claimed.width) * claimed.height > kMostPixels)
            return 0;
        druvenke::readBitmap(data, size);
    } catch (const druvenke::ConversionError&) {
    }
    return 0;
}
