// Arbitrary bytes to the in-memory path of the resize, ICC profiles and their conversion by
// lcms2 included: libjpeg may reject them and the limits may refuse them, which shows as a
// ConversionError, and nothing else may happen. Declared
// sizes are not skipped: the budget must keep a few bytes claiming 65500 x 65500 cheap.
#include <cstddef>
#include <cstdint>

#include "conversion/conversion_error.h"
#include "conversion/jpeg_decoder.h"
#include "conversion/resize_to_box.h"
#include "fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    druvenke::DecodingLimits limits;
    limits.memoryBudget = druvenke::fuzz::kBudget;
    limits.scanLimit = druvenke::fuzz::kScanLimit;
    try {
        druvenke::ResizeJpegInMemory(data, size, 640, 480, limits);
    } catch (const druvenke::ConversionError&) {
    }
    return 0;
}
