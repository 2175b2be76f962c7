// Whole-file reading of sources, with the user-facing error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/memory_budget.h"

namespace druvenke {

// The whole content of path, which must be a regular file (or a link to one) of at most
// largest bytes. A FIFO, device or folder is refused before it is opened or read, so none can
// hang or flood the run. Throws ConversionError: "Cannot open file ..." when path cannot be
// opened or read or is no regular file, memoryBudgetText(largest) when it is larger.
std::vector<std::uint8_t> readWholeFile(const std::string& path,
                                        std::size_t largest = kMemoryBudget);

}  // namespace druvenke
