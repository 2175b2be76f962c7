// The limits the fuzzers decode within: smaller than a run's, so that each input stays quick,
// and matched by the RSS and allocation limits scripts/test runs them with, so that anything
// taking more memory than its budget allows is found as a failure.
#pragma once

#include <cstddef>

namespace druvenke::fuzz {

inline constexpr std::size_t kBudget = std::size_t{64} << 20;
inline constexpr int kScanLimit = 100;

}  // namespace druvenke::fuzz
