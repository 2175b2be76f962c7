// The output folder, held by one run from before its first write to its end: locked against
// every other run of either program (an advisory flock, which the system drops when a process
// ends however it ends), and synced to disk when the run is done.
#pragma once

#include <string>

namespace druvenke {

class OutputFolderLock {
public:
    // Opens and locks the existing folder path without waiting. Throws a FolderFailure
    // naming path, with:
    // linkedOutputFolderText when path is a symbolic link (its results would land in, and
    // replace the files of, whatever folder it leads to), anotherRunText when another run
    // holds the folder, the I/O error text when it cannot be opened. Where the file system
    // has no locks at all, the run goes on unlocked.
    explicit OutputFolderLock(const std::string& path);
    ~OutputFolderLock();
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;

    // Waits until the folder's entries (the results' names) are on disk. Throws a
    // FolderFailure with the I/O error text when that fails.
    void sync();

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace druvenke
