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
        if ((err == ELOOP || err == ENOTDIR) && isLink(folder))
            throw FolderFailure(path, linkedOutputFolderText(path));
        throw FolderFailure(path, ioErrorText(err));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return;
    const int err = errno;
    if (err == ENOLCK || err == EINVAL || err == EOPNOTSUPP)
        return;
    ::close(fd_);
    throw FolderFailure(path, err == EWOULDBLOCK ? anotherRunText(path) : ioErrorText(err));
}

OutputFolderLock::~OutputFolderLock()
{
    ::close(fd_);
}

void OutputFolderLock::sync()
{
    // Some file systems cannot sync a folder; their entries are safe as they are.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        throw FolderFailure(path_, ioErrorText(errno));
}

}  // namespace druvenke
