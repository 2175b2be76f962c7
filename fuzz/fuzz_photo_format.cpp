// Feeds arbitrary bytes, as a photo named FUZZ_PHOTO_NAME, through its format's reader and the
// fit into the box, within the fuzzers' memory budget. A reader may refuse the bytes with its
// ConversionError (or report its library's out-of-memory status); anything else (a crash, a leak,
// memory beyond the budget) is a finding.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_conversion.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/run/run_request.h"
#include "fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    druvenke::DecodingLimits limits;
    limits.memoryBudget = druvenke::fuzz::kBudget;
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        const auto photo =
            druvenke::photoFormatFor(FUZZ_PHOTO_NAME).open(bytes.data(), bytes.size());
        druvenke::RgbPicture canvas;
        druvenke::resizeOnto(druvenke::rowDecoded(*photo), druvenke::kResultBox, canvas, nullptr,
                             limits);
    } catch (const druvenke::ConversionError&) {
    } catch (const std::bad_alloc&) {
        // A library's own out-of-memory status; an allocation over the limit fails earlier.
    }
    return 0;
}
