// Arbitrary bytes to the bitmap reader: it may refuse them with a ConversionError, and nothing
// else may happen. Declared sizes are not skipped: the budget refuses a picture too large.
#include <cstddef>
#include <cstdint>

#include "conversion/bmp/bitmap_reader.h"
#include "conversion/messages/error_texts.h"
#include "fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        druvenke::readBitmap(data, size, druvenke::fuzz::kBudget);
    } catch (const druvenke::ConversionError&) {
    }
    return 0;
}
