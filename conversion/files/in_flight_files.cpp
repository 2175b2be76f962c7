#include "conversion/files/in_flight_files.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace druvenke {
namespace {

struct Entry {
    int folderFd;
    std::string name;
    dev_t device;
    ino_t inode;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
};

// Built on first use, so that it exists before any file can be made.
Registry& registry()
{
    static Registry instance;
    return instance;
}

// A user's file may have taken the name since; only the file made here goes.
void unlinkIfSame(const Entry& entry)
{
    struct stat st {};
    if (::fstatat(entry.folderFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == entry.device && st.st_ino == entry.inode)
        ::unlinkat(entry.folderFd, entry.name.c_str(), 0);
}

std::vector<Entry>::iterator find(int folderFd, const std::string& name)
{
    std::vector<Entry>& entries = registry().entries;
    return std::find_if(entries.begin(), entries.end(),
                        [&](const Entry& e) { return e.folderFd == folderFd && e.name == name; });
}

}  // namespace

InFlightLock::InFlightLock() : guard_(registry().mutex)
{
}

void InFlightLock::add(int folderFd, const std::string& name, dev_t device, ino_t inode)
{
    registry().entries.push_back({folderFd, name, device, inode});
}

void InFlightLock::drop(int folderFd, const std::string& name)
{
    const auto found = find(folderFd, name);
    if (found != registry().entries.end())
        registry().entries.erase(found);
}

void InFlightLock::remove(int folderFd, const std::string& name)
{
    const auto found = find(folderFd, name);
    if (found == registry().entries.end())
        return;
    unlinkIfSame(*found);
    registry().entries.erase(found);
}

void removeInFlightFilesForGood()
{
    Registry& r = registry();
    r.mutex.lock();  // never unlocked: the program ends with the files gone
    for (const Entry& entry : r.entries)
        unlinkIfSame(entry);
    r.entries.clear();
}

}  // namespace druvenke
