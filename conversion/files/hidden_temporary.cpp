/*
 * Builds the hidden name a file goes by while it is written, and removes such names left by
 * processes that no longer exist. The pid and counter put into each name are parsed back by
 * ownerOf, and removeStaleTemporaries reads all names first through folderEntries before it
 * unlinks any.
 */
#include "conversion/files/hidden_temporary.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/files/folder_entries.h"

namespace druvenke {
namespace {

// Room left for the suffix within the 255 bytes a name may have.
constexpr std::size_t kLongestBase = 200;

bool allDigits(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The process that made the hidden temporary called name, or 0 when name is none.
pid_t ownerOf(const std::string& name)
{
    if (name.size() < 2 || name[0] != '.')
        return 0;
    const std::size_t dash = name.rfind('-');
    // Searching back from the dash: ".a.jpg.123-4" has dash 10 and dot 6, giving pid "123" and
    // count "4"; a dot at 0 is the leading one, so ".1-2" is refused.
    const std::size_t dot = name.rfind('.', dash);
    if (dash == std::string::npos || dot == std::string::npos || dot == 0)
        return 0;
    const std::string pid = name.substr(dot + 1, dash - dot - 1);
    // At most nine digits, so atol never leaves the range of pid_t.
    if (!allDigits(pid) || !allDigits(name.substr(dash + 1)) || pid.size() > 9)
        return 0;
    return static_cast<pid_t>(std::atol(pid.c_str()));
}

bool processGone(pid_t pid)
{
    // Only ESRCH proves absence; EPERM means a process of another user still holds that pid.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string hiddenTemporaryFor(const std::string& name)
{
    // Shared by every thread, so two files of one process never get the same name.
    static std::atomic<unsigned> counter{0};
    return "." + name.substr(0, kLongestBase) + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

void removeStaleTemporaries(int folderFd)
{
    for (const std::string& name : folderEntries(folderFd)) {
        const pid_t owner = ownerOf(name);
        if (owner <= 0 || owner == ::getpid() || !processGone(owner))
            continue;
        struct stat st {};
        // Not following links, so a link of that form is never removed.
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folderFd, name.c_str(), 0);
    }
}

}  // namespace druvenke
