// Files the conversion has made but not yet settled: the hidden temporaries of results being
// written (a bitmap's intermediate JPEG stays in memory and is no file). A program that is
// stopped by a signal removes them (removeInFlightFilesForGood), so nothing half-made outlives
// it. Each is known by the folder it was made in, held open, and its name there, so that it
// is found even when that folder was moved or replaced by a link meanwhile.
//
// Every creation, placement and removal of such a file happens while an InFlightLock is held.
// The removal on a signal takes the same lock, so it sees each file either before it was made
// or after it was settled, never half-way; the lock is held only around single system calls.
#pragma once

#include <mutex>
#include <string>
#include <sys/types.h>

namespace druvenke {

class InFlightLock {
public:
    InFlightLock();
    InFlightLock(const InFlightLock&) = delete;
    InFlightLock& operator=(const InFlightLock&) = delete;

    // The file (device, inode) just made as name in the folder open as folderFd, which must
    // stay open until the file is dropped or removed.
    void add(int folderFd, const std::string& name, dev_t device, ino_t inode);
    // The file is settled (renamed away or into place for good): it is no longer removed.
    void drop(int folderFd, const std::string& name);
    // Removes the file if it is still the one that was added, and drops it. Errors are ignored.
    void remove(int folderFd, const std::string& name);

private:
    std::lock_guard<std::mutex> guard_;
};

// Removes every file in flight and keeps the list locked for good, so that no thread can make
// or place a file afterwards. For a program that is about to end; safe from any thread but
// not from a signal handler.
void removeInFlightFilesForGood();

}  // namespace druvenke
