// Feeds arbitrary bytes, as a photo named FUZZ_PHOTO_NAME, through what the decoder helper does
// with a photo (its format's reader opens it, then decodes it at the fit's scale), here in the
// fuzzer's own process and within the fuzzers' memory budget. A reader may refuse the bytes
// with its ConversionError (or report its library's out-of-memory status); anything else (a
// crash, a leak, memory beyond the budget) is a finding.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_readers.h"
#include "conversion/run/run_request.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/wall/decoder_service.h"
#include "fuzz/fuzz_limits.h"

// libheif and its decoders allocate what a file says (a grid's canvas, a stream's frames);
// the decoder wall bounds that, not they. In the helper an allocation beyond its memory limit
// fails; here one beyond the fuzzers' budget, or one that takes what an input's decoding holds
// beyond what the helper could hold, fails the same way, a C library's with a null pointer, a
// C++ one's with std::bad_alloc, rather than ending the fuzzer.
extern "C" const char* __asan_default_options()
{
    // max_allocation_size_mb: fuzz::kBudget.
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

namespace {

// What the helper may hold decoding within the budget: the budget and its own margin.
constexpr std::size_t kHeldAtMost = druvenke::fuzz::kBudget + (std::size_t{64} << 20);

std::atomic<std::size_t> gHeld{0};
std::atomic<std::size_t> gHeldBefore{0};
std::atomic<bool> gDecoding{false};

void* tryAllocate(std::size_t size) noexcept
{
    if (size > druvenke::fuzz::kBudget)
        return nullptr;
    void* memory = std::malloc(size);
    if (memory == nullptr)
        return nullptr;
    const std::size_t taken = malloc_usable_size(memory);
    const std::size_t held = gHeld.fetch_add(taken) + taken;
    if (gDecoding && held > gHeldBefore + kHeldAtMost) {
        gHeld -= taken;
        std::free(memory);
        return nullptr;
    }
    return memory;
}

void* allocate(std::size_t size)
{
    if (void* memory = tryAllocate(size))
        return memory;
    throw std::bad_alloc();
}

void release(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    gHeld -= malloc_usable_size(memory);
    std::free(memory);
}

// Counts what one input's decoding holds, from what was held before it.
class HeldWhileDecoding {
public:
    HeldWhileDecoding()
    {
        gHeldBefore = gHeld.load();
        gDecoding = true;
    }
    ~HeldWhileDecoding() { gDecoding = false; }
    HeldWhileDecoding(const HeldWhileDecoding&) = delete;
    HeldWhileDecoding& operator=(const HeldWhileDecoding&) = delete;
};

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
    return tryAllocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return tryAllocate(size);
}

void operator delete(void* memory) noexcept
{
    release(memory);
}

void operator delete[](void* memory) noexcept
{
    release(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    release(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    release(memory);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace druvenke;
    DecodingLimits limits;
    limits.memoryBudget = fuzz::kBudget;
    std::vector<std::uint8_t> bytes(data, data + size);
    const HeldWhileDecoding held;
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
        service.decode(fit.scaleDenom, 100, answer.data(), answer.size(), warnings);
    } catch (const ConversionError&) {
    } catch (const std::bad_alloc&) {
        // A library's own out-of-memory status; an allocation over the limit fails earlier.
    }
    return 0;
}
