// The output folder, held by one run from before its first write to its end: opened once,
// without following a link, and locked against every other run of either program (an
// advisory flock, which the system drops when a process ends however it ends). Everything the
// run does in it goes through the open folder (fd()), never through its path again, and the
// run checks before each step that the path still names it.
#pragma once

#include <string>
#include <sys/types.h>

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

    // The folder, open for the *at() calls.
    int fd() const { return fd_; }
    // The path it was opened by, as given.
    const std::string& path() const { return path_; }

    // Throws a FolderFailure with outputFolderChangedText when the path no longer names this
    // folder: it was moved, removed, or replaced by another folder or a link.
    void requireUnchanged() const;

    // Waits until the folder's entries (the results' names) are on disk. Throws a
    // FolderFailure with the I/O error text when that fails.
    void sync() const;

private:
    std::string path_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Waits until the entries of the folder open as folderFd are on disk. False, with errno set,
// when that fails; true too where the file system cannot sync a folder, as its entries are
// safe as they are.
bool syncFolder(int folderFd);

}  // namespace druvenke
