#include "conversion/base/run_heap.h"

#include <cstdint>
#include <malloc.h>
#include <unistd.h>

namespace druvenke {
namespace {

// glibc's largest mapping threshold: a 12-megapixel plane of 16-bit samples fits under it.
constexpr int kLargestHeapBlock = 32 << 20;
// Free memory the heap keeps on top between photos: a few pictures' worth.
constexpr int kKeptFreeMemory = 128 << 20;
// glibc's defaults.
constexpr int kDefaultThreshold = 128 << 10;

// The large pages' size on x86-64 and arm64 with 4 KiB pages.
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// A heap block's header: the size of the block before it and its own.
constexpr std::uintptr_t kHeader = 2 * sizeof(std::size_t);
// The block that moves the heap's free end, kept where the compiler cannot drop it.
void* volatile heapFiller = nullptr;

}  // namespace

void startHeapOnLargePages()
{
    const struct mallinfo2 now = mallinfo2();
    void* const end = sbrk(0);
    if (end == reinterpret_cast<void*>(-1) || now.keepcost == 0)
        return;
    // A block larger than all the heap's free memory comes from its free end, which it takes
    // and grows past; sized to end just before a boundary, it leaves there the free end's
    // header, which malloc writes, and nothing after it touched. It is never used.
    const std::uintptr_t freeEnd = reinterpret_cast<std::uintptr_t>(end) - now.keepcost;
    const std::uintptr_t boundary =
        (freeEnd + now.fordblks + 2 * kHeader + kLargePage - 1) & ~(kLargePage - 1);
    // malloc adds a word of its own to the request and rounds the block to 16 bytes.
    heapFiller = malloc(boundary - kHeader - freeEnd - sizeof(std::size_t));
}

RunHeap::RunHeap()
{
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
}

RunHeap::~RunHeap()
{
    mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
    mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    malloc_trim(0);
}

}  // namespace druvenke
