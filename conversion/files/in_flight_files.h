// Files the conversion has made but not yet settled: the hidden temporaries of results being
// written (a bitmap's intermediate JPEG stays in memory and is no file). A program that is
// stopped by a signal removes them (removeInFlightFilesForGood), so nothing half-made outlives
// it.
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

    // The file (device, inode) just made at path.
    void add(const std::string& path, dev_t device, ino_t inode);
    // path is settled (renamed away or into place for good): it is no longer removed.
    void drop(const std::string& path);
    // Removes path if it is still the file that was added, and drops it. Errors are ignored.
    void remove(const std::string& path);

private:
    std::lock_guard<std::mutex> guard_;
};

// Removes every file in flight and keeps the list locked for good, so that no thread can make
// or place a file afterwards. For a program that is about to end; safe from any thread but
// not from a signal handler.
void removeInFlightFilesForGood();

}  // namespace druvenke
