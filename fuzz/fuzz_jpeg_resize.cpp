// Arbitrary bytes to the in-memory path of the resize: libjpeg may reject them, which shows
// as a ConversionError, and nothing else may happen.
#include <cstddef>
#include <cstdint>

#include "conversion/conversion_error.h"
#include "conversion/jpeg_decoder.h"
#include "conversion/resize_to_box.h"

namespace {

// As libjpeg-turbo's own fuzzers do: a header may claim 65500 x 65500 in a few bytes, and
// decoding that much mid-grey teaches the search nothing.
constexpr std::int64_t kMostPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        if (size > 0) {
            const druvenke::JpegHeader header = druvenke::readJpegHeader(data, size);
            if (static_cast<std::int64_t>(header.width) * header.height > kMostPixels)
                return 0;
        }
        druvenke::ResizeJpegInMemory(data, size, 640, 480);
    } catch (const druvenke::ConversionError&) {
    }
    return 0;
}
