#include "conversion/files/trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "conversion/files/owned_fd.h"

namespace druvenke {
namespace {

constexpr int kMostNames = 1000;

// The folder name in parent, made private first when create is set and it is missing;
// a link of that name is not followed.
OwnedFd openSubfolder(int parentFd, const std::string& name, bool create)
{
    if (create && ::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST)
        return OwnedFd();
    return OwnedFd(
        ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool ownedByUser(const OwnedFd& folder)
{
    struct stat st {};
    return folder.valid() && ::fstat(folder.get(), &st) == 0 && st.st_uid == ::getuid();
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr ? user->pw_dir : "";
}

// $XDG_DATA_HOME when it is an absolute path; the base-directory rules say to ignore anything else.
std::string dataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return data;
    const std::string home = homeFolder();
    return home.empty() ? "" : home + "/.local/share";
}

// The device of path, or of its nearest folder above that exists.
bool deviceOfNearest(std::string path, dev_t& device)
{
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || path == "/")
            return false;
        path.resize(slash == 0 ? 1 : slash);
    }
}

// Makes every folder of path that is missing, private to the user, as mkdir -p would.
OwnedFd openMadeFolder(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    return OwnedFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The highest folder above folderFd on the same file system: its mount point.
OwnedFd openTopFolder(int folderFd, dev_t device)
{
    OwnedFd current(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (current.valid()) {
        OwnedFd parent(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat here {
        }, above{};
        if (!parent.valid() || ::fstat(current.get(), &here) != 0 ||
            ::fstat(parent.get(), &above) != 0 || above.st_dev != device ||
            (above.st_ino == here.st_ino && above.st_dev == here.st_dev))
            break;
        current = std::move(parent);
    }
    return current;
}

// The volume's Trash in its top folder: the administrator's shared .Trash with a folder of
// the user's in it, when it is a real, sticky folder; else .Trash-<uid>.
OwnedFd openVolumeTrash(int topFd)
{
    const std::string uid = std::to_string(::getuid());
    struct stat st {};
    if (::fstatat(topFd, ".Trash", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX) != 0) {
        const OwnedFd shared = openSubfolder(topFd, ".Trash", false);
        OwnedFd own = shared.valid() ? openSubfolder(shared.get(), uid, true) : OwnedFd();
        if (ownedByUser(own))
            return own;
    }
    OwnedFd own = openSubfolder(topFd, ".Trash-" + uid, true);
    return ownedByUser(own) ? std::move(own) : OwnedFd();
}

// The Trash that takes a file of device from folderFd; invalid when none can.
OwnedFd openTrashFor(int folderFd, dev_t device)
{
    const std::string home = dataHome();
    dev_t homeDevice = 0;
    if (!home.empty() && deviceOfNearest(home, homeDevice) && homeDevice == device)
        return openMadeFolder(home + "/Trash");
    const OwnedFd top = openTopFolder(folderFd, device);
    return top.valid() ? openVolumeTrash(top.get()) : OwnedFd();
}

// As in a URI: letters, digits, "-._~" and "/" stay, every other byte is %XX.
std::string escaped(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Where the file came from, absolute, without doubled separators.
std::string originalPath(const std::string& folderPath, const std::string& name)
{
    std::string path = folderPath + "/" + name;
    if (path[0] != '/') {
        char* here = ::getcwd(nullptr, 0);
        path = std::string(here != nullptr ? here : "") + "/" + path;
        std::free(here);
    }
    std::string out;
    for (const char c : path) {
        if (c != '/' || out.empty() || out.back() != '/')
            out += c;
    }
    return out;
}

std::string trashInfo(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + escaped(path) + "\nDeletionDate=" + date + "\n";
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Renames name from folderFd to trashName in files without replacing anything there.
int renameWithoutReplacing(int folderFd, const std::string& name, int filesFd,
                           const std::string& trashName)
{
    if (::renameat2(folderFd, name.c_str(), filesFd, trashName.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system that cannot refuse to replace: looked at first instead.
    struct stat st {};
    if (::fstatat(filesFd, trashName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(folderFd, name.c_str(), filesFd, trashName.c_str());
}

// The .trashinfo first, under a name no other entry has, then the file beside it; the
// info goes again when the file cannot follow.
TrashOutcome moveInto(int trashFd, int folderFd, const std::string& name, const std::string& info)
{
    const OwnedFd files = openSubfolder(trashFd, "files", true);
    const OwnedFd infos = openSubfolder(trashFd, "info", true);
    if (!files.valid() || !infos.valid())
        return TrashOutcome::Kept;
    for (int i = 1; i <= kMostNames; ++i) {
        const std::string trashName = i == 1 ? name : name + "." + std::to_string(i);
        const std::string infoName = trashName + ".trashinfo";
        const OwnedFd infoFile(
            ::openat(infos.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!infoFile.valid()) {
            if (errno == EEXIST)
                continue;
            return TrashOutcome::Kept;
        }
        if (writeAll(infoFile.get(), info) &&
            renameWithoutReplacing(folderFd, name, files.get(), trashName) == 0)
            return TrashOutcome::Trashed;
        const int err = errno;
        ::unlinkat(infos.get(), infoName.c_str(), 0);
        if (err != EEXIST)
            return err == ENOENT ? TrashOutcome::Gone : TrashOutcome::Kept;
    }
    return TrashOutcome::Kept;
}

}  // namespace

TrashOutcome moveToTrash(int folderFd, const std::string& folderPath, const std::string& name)
{
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TrashOutcome::Gone : TrashOutcome::Kept;
    const OwnedFd trash = openTrashFor(folderFd, st.st_dev);
    if (!trash.valid())
        return TrashOutcome::Kept;
    return moveInto(trash.get(), folderFd, name, trashInfo(originalPath(folderPath, name)));
}

}  // namespace druvenke
