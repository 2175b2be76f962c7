/*
 * Reads a whole file into a ByteBuffer with POSIX calls, and writes one through CreatedFile, which
 * creates or truncates the file on construction, writes every byte and closes it in commit, and
 * removes a regular file left unfinished by discard, a failed commit or destruction before commit.
 */
#include "conversion/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/conversion_error.h"

namespace druvenke {

void readWholeFile(const std::string& path, ByteBuffer& into)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ConversionError(cannotOpenText(path, errno));
    struct stat st {};
    // One byte more than the size, so that the end shows without growing the buffer.
    std::size_t room = 65536;
    // A 10-byte regular file gets room 11, so the read that returns 0 needs no growth; a pipe or
    // device starts at 65536.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        room = static_cast<std::size_t>(st.st_size) + 1;
    // Size 0 first, so reserve keeps none of the buffer's old bytes.
    into.resize(0);
    into.reserve(room);
    std::size_t used = 0;
    for (;;) {
        if (used == into.capacity()) {
            // The size is set to the bytes read so that reserve copies them into the doubled
            // buffer.
            into.resize(used);
            into.reserve(used * 2);
        }
        const ssize_t got = ::read(fd, into.data() + used, into.capacity() - used);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            throw ConversionError(cannotOpenText(path, err));
        }
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    into.resize(used);
}

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    ByteBuffer bytes;
    readWholeFile(path, bytes);
    return std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.size());
}

CreatedFile::CreatedFile(const std::string& path) : path_(path)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw ConversionError(cannotCreateText(path, errno));
    struct stat st {};
    // Only a regular file is unlinked when discarded, never a device or pipe written through this
    // path.
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

CreatedFile::~CreatedFile()
{
    if (fd_ >= 0)
        discard();
}

void CreatedFile::discard()
{
    ::close(fd_);
    fd_ = -1;
    if (regular_)
        ::unlink(path_.c_str());
}

void CreatedFile::commit(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            discard();
            throw ConversionError(ioErrorText(err));
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    const int fd = fd_;
    // fd_ is cleared before close so the destructor does not discard a committed file; a failed
    // close removes it here instead.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        if (regular_)
            ::unlink(path_.c_str());
        throw ConversionError(ioErrorText(err));
    }
}

}  // namespace druvenke
