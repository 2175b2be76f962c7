// A file written under a hidden temporary name beside its destination and renamed into place
// once it is complete: a failed or interrupted write leaves the earlier file of that name as it
// was, and a name that is a symbolic link, a FIFO or a device is replaced, never written
// through or opened. The temporary is in flight (in_flight_files.h) until it is placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace druvenke {

class PendingFile {
public:
    // Creates the hidden temporary in destination's folder. Throws ConversionError
    // "Cannot create file "destination". <reason>" when that folder takes no file.
    explicit PendingFile(std::string destination);
    // Removes the temporary unless it was placed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Writes data completely and closes the temporary. Throws ConversionError with the I/O
    // error text of a failed or short write ("Disk full", ...).
    void write(const std::uint8_t* data, std::size_t size);

    // Renames the written file over the destination. Throws ConversionError "Cannot create
    // file ..." when that fails (the destination is a folder, say).
    void replaceDestination();

    // Renames the written file to path (in the same folder) unless something has that name;
    // returns false then. A placed file stays in flight until the caller's InFlightLock
    // removes or drops it. Throws ConversionError "Cannot create file ..." on other failures.
    bool placeIfFree(const std::string& path);

    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

private:
    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool placed_ = false;
};

}  // namespace druvenke
