#include "tests/support/largest_allocation.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
bool gWatching = false;
std::size_t gLargest = 0;
std::size_t gLimit = 0;  // 0: none
}  // namespace

// Plain malloc and free underneath, so the sanitizers still see every block.
void* operator new(std::size_t size)
{
    if (gWatching)
        gLargest = std::max(gLargest, size);
    if (gLimit != 0 && size > gLimit)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace druvenke::test {

LargestAllocation::LargestAllocation()
{
    gLargest = 0;
    gWatching = true;
}

LargestAllocation::~LargestAllocation()
{
    gWatching = false;
}

std::size_t LargestAllocation::bytes() const
{
    return gLargest;
}

AllocationLimit::AllocationLimit(std::size_t bytes)
{
    gLimit = bytes;
}

AllocationLimit::~AllocationLimit()
{
    gLimit = 0;
}

}  // namespace druvenke::test
