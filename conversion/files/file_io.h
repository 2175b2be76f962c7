// Whole-file reading of sources, with the user-facing error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/base/byte_buffer.h"
#include "conversion/base/memory_budget.h"

namespace druvenke {

// Makes sure path is a regular file or a link to one, without opening it. Throws
// ConversionError "Cannot open file ..." when it is missing, unreachable or anything else.
void requireRegularFile(const std::string& path);

// Reads the whole content of path into `into`, reusing its memory. path must be a regular
// file (or a link to one) of at most largest bytes. A FIFO, device or folder is refused
// before it is opened or read, so none can hang or flood the run. Throws ConversionError:
// "Cannot open file ..." when path cannot be opened or read or is no regular file,
// memoryBudgetText(largest) when it is larger.
void readWholeFile(const std::string& path, ByteBuffer& into, std::size_t largest = kMemoryBudget);

// The size of the file at path, links followed; 0 when it cannot be told.
std::size_t fileSizeOf(const std::string& path);

// The same into a vector of its own.
std::vector<std::uint8_t> readWholeFile(const std::string& path,
                                        std::size_t largest = kMemoryBudget);

}  // namespace druvenke
