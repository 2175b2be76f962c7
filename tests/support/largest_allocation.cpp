#include "tests/support/largest_allocation.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
bool gWatching = false;
std::size_t gLargest = 0;
std::size_t gLimit = 0;  // 0: none
}  // namespace

namespace {

void* allocate(std::size_t size, std::size_t alignment)
{
    if (gWatching)
        gLargest = std::max(gLargest, size);
    if (gLimit != 0 && size > gLimit)
        throw std::bad_alloc();
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded =
        (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    if (void* p = alignment <= alignof(std::max_align_t) ? std::malloc(rounded)
                                                         : std::aligned_alloc(alignment, rounded))
        return p;
    throw std::bad_alloc();
}

}  // namespace

// Plain malloc and free underneath, so the sanitizers still see every block. Every form is
// replaced: a block a library takes through one form and gives back through another must
// never meet the sanitizer's own operators on one side and these on the other.
void* operator new(std::size_t size)
{
    return allocate(size, 1);
}
void* operator new[](std::size_t size)
{
    return allocate(size, 1);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size, 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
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
