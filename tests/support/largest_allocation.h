// Watches the sizes asked of operator new, so a test can show that a hostile header is
// refused before any memory is reserved for the picture it claims. Linking this replaces the
// global operator new and delete of the test program.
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

}  // namespace druvenke::test
