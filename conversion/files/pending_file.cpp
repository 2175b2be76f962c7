#include "conversion/files/pending_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/files/hidden_temporary.h"
#include "conversion/files/in_flight_files.h"
#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// An unnamed file in the folder, or -1 where the file system has none (errno tells why).
int openUnnamed(int folderFd)
{
    return ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool unnamedUnsupported(int err)
{
    // Older kernels report O_TMPFILE as opening a folder for writing.
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

// Gives the unnamed file fd the name name in the folder. Through /proc, as an ordinary user
// may; the direct way needs a privilege.
int linkUnnamed(int fd, int folderFd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return ::linkat(fd, "", folderFd, name.c_str(), AT_EMPTY_PATH);
}

}  // namespace

PendingFile::PendingFile(int folderFd, std::string destination)
    : folderFd_(folderFd), destination_(std::move(destination)), name_(nameOf(destination_))
{
    fd_ = openUnnamed(folderFd_);
    if (fd_ < 0) {
        if (!unnamedUnsupported(errno))
            throw ConversionError(cannotCreateText(destination_, errno));
        createNamed();
    }
    struct stat st {};
    ::fstat(fd_, &st);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if (!temporary_.empty()) {
        InFlightLock lock;
        lock.add(folderFd_, temporary_, device_, inode_);
    }
}

void PendingFile::createNamed()
{
    for (;;) {
        temporary_ = hiddenTemporaryFor(name_);
        fd_ =
            ::openat(folderFd_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return;
        if (errno != EEXIST)
            throw ConversionError(cannotCreateText(destination_, errno));
    }
}

PendingFile::~PendingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!placed_ && !temporary_.empty()) {
        InFlightLock lock;
        lock.remove(folderFd_, temporary_);
    }
}

void PendingFile::write(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw ConversionError(ioErrorText(errno));
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    // Renamed over an earlier file before its data is on disk, a power cut could leave an
    // empty file in place of both.
    if (::fdatasync(fd_) != 0)
        throw ConversionError(ioErrorText(errno));
}

// Links the unnamed file under a hidden name, since a link never replaces an earlier file;
// the rename then does. Called with the in-flight lock held.
void PendingFile::giveHiddenName()
{
    for (;;) {
        temporary_ = hiddenTemporaryFor(name_);
        if (linkUnnamed(fd_, folderFd_, temporary_) == 0)
            return;
        if (errno != EEXIST) {
            const int err = errno;
            temporary_.clear();
            throw ConversionError(cannotCreateText(destination_, err));
        }
    }
}

void PendingFile::replaceDestination(std::string destination)
{
    destination_ = std::move(destination);
    name_ = nameOf(destination_);
    replaceDestination();
}

void PendingFile::replaceDestination()
{
    InFlightLock lock;
    if (temporary_.empty()) {
        giveHiddenName();
        lock.add(folderFd_, temporary_, device_, inode_);
    }
    if (::renameat(folderFd_, temporary_.c_str(), folderFd_, name_.c_str()) != 0)
        throw ConversionError(cannotCreateText(destination_, errno));
    lock.drop(folderFd_, temporary_);
    placed_ = true;
}

}  // namespace druvenke
