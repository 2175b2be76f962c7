#include "conversion/files/in_flight_files.h"

#include <algorithm>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace druvenke {
namespace {

struct Entry {
    std::string path;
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
    if (::lstat(entry.path.c_str(), &st) == 0 && st.st_dev == entry.device &&
        st.st_ino == entry.inode)
        ::unlink(entry.path.c_str());
}

std::vector<Entry>::iterator find(const std::string& path)
{
    std::vector<Entry>& entries = registry().entries;
    return std::find_if(entries.begin(), entries.end(),
                        [&](const Entry& e) { return e.path == path; });
}

}  // namespace

InFlightLock::InFlightLock() : guard_(registry().mutex) {}

void InFlightLock::add(const std::string& path, dev_t device, ino_t inode)
{
    registry().entries.push_back({path, device, inode});
}

void InFlightLock::drop(const std::string& path)
{
    const auto found = find(path);
    if (found != registry().entries.end())
        registry().entries.erase(found);
}

void InFlightLock::remove(const std::string& path)
{
    const auto found = find(path);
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
