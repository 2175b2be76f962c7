// The memory the process holds now, as the system counts it.
#pragma once

#include <cstddef>

namespace druvenke::test {

// Resident bytes of this process now (0 when it cannot be read).
std::size_t residentBytes();

}  // namespace druvenke::test
