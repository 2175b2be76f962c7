#include "conversion/base/large_pages.h"

#include <sys/mman.h>

namespace druvenke {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// The kernel puts a mapping on a large-page boundary only when its length is a whole number
// of large pages; otherwise every page of it is a small one.
std::size_t wholeLargePages(std::size_t bytes)
{
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

}  // namespace

void* mapLargeMemory(std::size_t bytes, bool noReserve)
{
    bytes = wholeLargePages(bytes);
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | (noReserve ? MAP_NORESERVE : 0), -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    // Only advice: where large pages are switched off, small ones serve as before.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void unmapLargeMemory(void* memory, std::size_t bytes)
{
    if (memory != nullptr)
        ::munmap(memory, wholeLargePages(bytes));
}

}  // namespace druvenke
