#include "conversion/base/run_heap.h"

#include <malloc.h>

namespace druvenke {
namespace {

// glibc's largest mapping threshold: a 12-megapixel plane of 16-bit samples fits under it.
constexpr int kLargestHeapBlock = 32 << 20;
// Free memory the heap keeps on top between photos: a few pictures' worth.
constexpr int kKeptFreeMemory = 128 << 20;
// glibc's defaults.
constexpr int kDefaultThreshold = 128 << 10;

}  // namespace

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
