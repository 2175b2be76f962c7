// Feeds arbitrary bytes, as a photo named FUZZ_PHOTO_NAME, through what the decoder helper does
// with a photo (its format's reader opens it, then decodes it at the fit's scale), here in the
// fuzzer's own process and within the fuzzers' memory budget. A reader may refuse the bytes
// with its ConversionError (or report its library's out-of-memory status); anything else (a
// crash, a leak, memory beyond the budget) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/run/run_request.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/wall/decoder_service.h"
#include "fuzz/fuzz_limits.h"

// libheif and its decoders allocate what a file says (a grid's canvas, a stream's frames);
// the decoder wall bounds that, not they. In the helper an allocation beyond its memory limit
// fails; here one beyond the fuzzers' budget fails the same way, a C library's with a null
// pointer, a C++ one's with std::bad_alloc, rather than ending the fuzzer.
extern "C" const char* __asan_default_options()
{
    // max_allocation_size_mb: fuzz::kBudget.
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

namespace {

void* allocate(std::size_t size)
{
    void* memory = size <= druvenke::fuzz::kBudget ? std::malloc(size) : nullptr;
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return size <= druvenke::fuzz::kBudget ? std::malloc(size) : nullptr;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return size <= druvenke::fuzz::kBudget ? std::malloc(size) : nullptr;
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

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
