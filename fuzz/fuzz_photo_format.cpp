// Feeds arbitrary bytes, as a photo named FUZZ_PHOTO_NAME, through what the decoder helper does
// with a photo (its format's reader opens it, then decodes it at the fit's scale), here in the
// fuzzer's own process and within the fuzzers' memory budget. A reader may refuse the bytes
// with its ConversionError (or report its library's out-of-memory status); anything else (a
// crash, a leak, memory beyond the budget) is a finding.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/run/run_request.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/wall/decoder_service.h"
#include "fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace druvenke;
    DecodingLimits limits;
    limits.memoryBudget = fuzz::kBudget;
    std::vector<std::uint8_t> bytes(data, data + size);
    wall::DecoderService service(limits);
    try {
        const wall::Reply opened =
            service.open(inProcessFormatFor(FUZZ_PHOTO_NAME), bytes.data(), bytes.size());
        const PhotoGeometry stored{opened.width, opened.height, opened.orientation};
        const BoxFit fit = fitToBox(stored.uprightWidth(), stored.uprightHeight(), kResultBox.width,
                                    kResultBox.height);
        // The reader refuses a photo beyond the budget before it allocates; so does this.
        if (opened.decodingBytes[wall::scaleIndex(fit.scaleDenom)] > limits.memoryBudget)
            return 0;
        std::vector<std::uint8_t> answer(
            static_cast<std::size_t>(scaledSide(stored.width, fit.scaleDenom)) *
            scaledSide(stored.height, fit.scaleDenom) * 3);
        std::vector<std::string> warnings;
        service.decode(fit.scaleDenom, answer.data(), answer.size(), warnings);
    } catch (const ConversionError&) {
    } catch (const std::bad_alloc&) {
        // A library's own out-of-memory status; an allocation over the limit fails earlier.
    }
    return 0;
}
