// Whole-file reading and all-or-nothing file writing, with the user-facing error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/byte_buffer.h"

namespace druvenke {

// Reads the whole content of path into `into`, reusing its memory. Throws ConversionError
// "Cannot open file ..." when it cannot be opened or read.
void readWholeFile(const std::string& path, ByteBuffer& into);
// The same into a vector of its own.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// A destination file, created (or truncated) on construction. Unless commit() succeeds,
// the destructor removes it again, so a failed write never leaves a truncated file behind.
// Files that are not regular files (a device, say) are never removed.
class CreatedFile {
public:
    // Throws ConversionError "Cannot create file ..." when path cannot be created.
    explicit CreatedFile(const std::string& path);
    ~CreatedFile();
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;

    // Writes data completely and closes the file. A failed or short write or close throws
    // ConversionError with the I/O error text for the system's error ("Disk full", ...)
    // and removes the file.
    void commit(const std::uint8_t* data, std::size_t size);

private:
    void discard();

    std::string path_;
    int fd_ = -1;
    bool regular_ = false;
};

}  // namespace druvenke
