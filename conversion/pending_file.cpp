#include "conversion/pending_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/conversion_error.h"
#include "conversion/in_flight_files.h"

namespace druvenke {
namespace {

// Room left for the suffix within the 255 bytes a name may have.
constexpr std::size_t kLongestBase = 200;

// ".<name>.<pid>-<count>": hidden, so no photo list shows it, and unique among the temporaries
// of every thread and process.
std::string temporaryFor(const std::string& destination)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = destination.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string base = destination.substr(start, kLongestBase);
    return destination.substr(0, start) + "." + base + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

// rename(from, to) unless something is called `to`: then -1 with errno EEXIST. Some network
// and FUSE file systems cannot rename without replacing; a hard link does it there, and where
// there are no hard links either, the name is claimed by creating it exclusively.
int renameWithoutReplacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return -1;
    const int claimed = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claimed < 0)
        return -1;
    ::close(claimed);
    if (::rename(from, to) == 0)
        return 0;
    const int err = errno;
    ::unlink(to);
    errno = err;
    return -1;
}

}  // namespace

PendingFile::PendingFile(std::string destination) : destination_(std::move(destination))
{
    for (;;) {
        temporary_ = temporaryFor(destination_);
        InFlightLock lock;
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            struct stat st {};
            ::fstat(fd_, &st);
            device_ = st.st_dev;
            inode_ = st.st_ino;
            lock.add(temporary_, device_, inode_);
            return;
        }
        if (errno != EEXIST)
            throw ConversionError(cannotCreateText(destination_, errno));
    }
}

PendingFile::~PendingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!placed_) {
        InFlightLock lock;
        lock.remove(temporary_);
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
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw ConversionError(ioErrorText(errno));
}

void PendingFile::replaceDestination()
{
    InFlightLock lock;
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0)
        throw ConversionError(cannotCreateText(destination_, errno));
    lock.drop(temporary_);
    placed_ = true;
}

bool PendingFile::placeIfFree(const std::string& path)
{
    InFlightLock lock;
    if (renameWithoutReplacing(temporary_.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST)
            return false;
        throw ConversionError(cannotCreateText(path, errno));
    }
    lock.drop(temporary_);
    lock.add(path, device_, inode_);
    placed_ = true;
    return true;
}

}  // namespace druvenke
