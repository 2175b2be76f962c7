// The memory one photo's conversion may take: its source file, what the JPEG decoder holds and
// the decoded picture. A 100-megapixel progressive photo fits; a small file declaring a huge
// picture does not, and is refused before the memory is taken.
#pragma once

#include <cstddef>

namespace druvenke {

inline constexpr std::size_t kMemoryBudget = std::size_t{1} << 30;

}  // namespace druvenke
