// A file written beside its destination and given the destination's name only once it is
// complete and on disk: a failed or interrupted write, or a power cut, leaves the earlier file
// of that name as it was, and a name that is a symbolic link, a FIFO or a device is replaced,
// never written through or opened.
//
// Where the file system can, the file has no name at all while it is written (O_TMPFILE), so
// nothing of it is ever seen or left behind; elsewhere it goes by a hidden temporary name
// (hidden_temporary.h). A named temporary is in flight (in_flight_files.h) until it is placed.
//
// Everything happens relative to the destination's folder held open, never through its path:
// a folder moved or replaced by a link meanwhile is not written through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace druvenke {

class PendingFile {
public:
    // Creates the file in the folder open as folderFd, which must stay open as long as this
    // lives; destination is the path it is to have there, whose last part is its name and
    // which the error texts show. Throws ConversionError "Cannot create file "destination".
    // <reason>" when that folder takes no file.
    PendingFile(int folderFd, std::string destination);
    // Removes the file unless it was placed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Writes data completely and waits until it is on disk (fdatasync). Throws
    // ConversionError with the I/O error text of a failed or short write ("Disk full", ...).
    void write(const std::uint8_t* data, std::size_t size);

    // Renames the written file over the destination. Throws ConversionError "Cannot create
    // file ..." when that fails (the destination is a folder, say).
    void replaceDestination();
    // The same, its destination now this path in the same folder.
    void replaceDestination(std::string destination);

private:
    void createNamed();
    void giveHiddenName();

    int folderFd_;
    std::string destination_;
    std::string name_;       // the destination's name in the folder
    std::string temporary_;  // the hidden name; empty while the file has none
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool placed_ = false;
};

}  // namespace druvenke
