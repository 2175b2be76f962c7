// Watches the sizes asked of operator new, so a test can show that a hostile header is
// refused before any memory is reserved for the picture it claims, and can make large blocks
// fail as they do when memory runs out. Linking this replaces the global operator new and
// delete of the test program.
#pragma once

#include <cstddef>

namespace druvenke::test {

// The largest block asked for while a LargestAllocation lives.
class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    std::size_t bytes() const;
};

// While one lives, operator new throws std::bad_alloc for any block larger than bytes.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace druvenke::test
