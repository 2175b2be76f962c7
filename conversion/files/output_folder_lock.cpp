/*
 * Opens the output folder without following a final link, records its device and inode, and takes
 * a non-blocking exclusive flock that the descriptor holds until destruction. requireUnchanged
 * later compares what the path names now with that identity. sync flushes the folder's entries
 * through syncFolder.
 */
#include "conversion/files/output_folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// A trailing "/" would make the system follow a final link after all.
std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character, so "/" stays the root.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool isLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

OutputFolderLock::OutputFolderLock(const std::string& path) : path_(path)
{
    const std::string folder = withoutTrailingSlashes(path);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        const int err = errno;
        // O_NOFOLLOW makes a final link fail with ELOOP or ENOTDIR; lstat tells a link apart from
        // a plain non-folder.
        if ((err == ELOOP || err == ENOTDIR) && isLink(folder))
            throw FolderFailure(path, linkedOutputFolderText(path));
        throw FolderFailure(path, ioErrorText(err));
    }
    struct stat st {};
    ::fstat(fd_, &st);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return;
    const int err = errno;
    // The file system has no locks, so the run goes on with the folder open but unlocked.
    if (err == ENOLCK || err == EINVAL || err == EOPNOTSUPP)
        return;
    ::close(fd_);
    throw FolderFailure(path, err == EWOULDBLOCK ? anotherRunText(path) : ioErrorText(err));
}

OutputFolderLock::~OutputFolderLock()
{
    ::close(fd_);
}

void OutputFolderLock::requireUnchanged() const
{
    struct stat named {};
    struct stat held {};
    // lstat, so a link put in the folder's place counts as changed.
    const bool same = ::lstat(withoutTrailingSlashes(path_).c_str(), &named) == 0 &&
                      S_ISDIR(named.st_mode) && named.st_dev == device_ && named.st_ino == inode_;
    // A removed folder has no names left, even when a new one got its inode number since.
    if (!same || ::fstat(fd_, &held) != 0 || held.st_nlink == 0)
        throw FolderFailure(path_, outputFolderChangedText(path_));
}

void OutputFolderLock::sync() const
{
    if (!syncFolder(fd_))
        throw FolderFailure(path_, ioErrorText(errno));
}

bool syncFolder(int folderFd)
{
    // Folders that cannot be synced (EINVAL, or a read-only file system) count as synced.
    return ::fsync(folderFd) == 0 || errno == EINVAL || errno == EROFS;
}

}  // namespace druvenke
