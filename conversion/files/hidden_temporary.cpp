#include "conversion/files/hidden_temporary.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const std::size_t dot = name.rfind('.', dash);
    if (dash == std::string::npos || dot == std::string::npos || dot == 0)
        return 0;
    const std::string pid = name.substr(dot + 1, dash - dot - 1);
    if (!allDigits(pid) || !allDigits(name.substr(dash + 1)) || pid.size() > 9)
        return 0;
    return static_cast<pid_t>(std::atol(pid.c_str()));
}

bool processGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string hiddenTemporaryFor(const std::string& destination)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = destination.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string base = destination.substr(start, kLongestBase);
    return destination.substr(0, start) + "." + base + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

void removeStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = ownerOf(entry->d_name);
        if (owner <= 0 || owner == ::getpid() || !processGone(owner))
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace druvenke
