// Whole-file reading of sources, with the user-facing error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/base/byte_buffer.h"
#include "conversion/base/memory_budget.h"
#include "conversion/files/owned_fd.h"

namespace druvenke {

// Makes sure path is a regular file or a link to one, without opening it. Throws
// ConversionError "Cannot open file ..." when it is missing, unreachable or anything else.
void requireRegularFile(const std::string& path);

// A photo file opened for reading, once: its bytes read into memory (from its start, so the
// first bytes may be read to tell its format and then the whole), or the open file handed on.
class SourceFile {
public:
    // Opens path, a regular file (or a link to one) of at most largest bytes. A FIFO, device
    // or folder is refused before it is opened, so none can hang or flood the run. Throws
    // ConversionError: "Cannot open file ..." when path cannot be opened or is no regular
    // file, memoryBudgetText(largest) when it is larger.
    explicit SourceFile(const std::string& path, std::size_t largest = kMemoryBudget);
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    int fd() const { return fd_.get(); }
    // Its size when it was opened.
    std::size_t size() const { return size_; }

    // Reads its first count bytes (all of a shorter file) into `into`, reusing its memory.
    void readStart(std::size_t count, ByteBuffer& into) const;
    // Reads all of it into `into`, as it is now (a file that grew since, up to largest).
    void readWhole(ByteBuffer& into) const;
    // Makes sure the system holds all of it in its file cache, reading through scratch what is
    // not there yet, so that a process that maps it next neither waits for a slow disk nor
    // meets a read error there. False for a file that cannot be mapped (a kernel's file, a
    // file system without mappings). Throws "Cannot open file ..." when it cannot be read.
    bool cacheForMapping(ByteBuffer& scratch) const;

private:
    std::string path_;
    std::size_t largest_;
    OwnedFd fd_;
    std::size_t size_ = 0;
};

// Reads the whole content of path into `into`, reusing its memory: SourceFile's reading, with
// its texts ("Cannot open file ..." also when the file cannot be read).
void readWholeFile(const std::string& path, ByteBuffer& into, std::size_t largest = kMemoryBudget);

// The size of the file at path, links followed; 0 when it cannot be told.
std::size_t fileSizeOf(const std::string& path);

// The same into a vector of its own.
std::vector<std::uint8_t> readWholeFile(const std::string& path,
                                        std::size_t largest = kMemoryBudget);

}  // namespace druvenke
