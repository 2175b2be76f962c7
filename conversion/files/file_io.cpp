#include "conversion/files/file_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// Refuses anything but a regular file, naming it as a file that cannot be opened.
void requireRegular(const std::string& path, const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        throw ConversionError(cannotOpenText(path, EISDIR));
    if (!S_ISREG(st.st_mode))
        throw ConversionError(cannotOpenText(path, text::kNotRegularFile));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

void requireRegularFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw ConversionError(cannotOpenText(path, errno));
    requireRegular(path, st);
}

void readWholeFile(const std::string& path, ByteBuffer& into, std::size_t largest)
{
    // Looked at before opening: opening a device can already do something.
    requireRegularFile(path);
    // Without blocking: a FIFO put in its place since would wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw ConversionError(cannotOpenText(path, errno));
    const Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ConversionError(cannotOpenText(path, errno));
    requireRegular(path, st);
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size > largest)
        throw ConversionError(memoryBudgetText(largest));
    // One byte more than the size, so that the end shows without growing the buffer. The
    // buffer is not cleared: read() fills what is used.
    into.resize(0);
    into.reserve(size + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == into.capacity()) {
            // The file grew while it was read.
            if (used > largest)
                throw ConversionError(memoryBudgetText(largest));
            into.resize(used);
            into.reserve(std::min(used * 2, largest + 1));
        }
        const ssize_t got = ::read(fd, into.data() + used, into.capacity() - used);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw ConversionError(cannotOpenText(path, errno));
        }
        used += static_cast<std::size_t>(got);
    }
    into.resize(used);
}

std::size_t fileSizeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size)
                                                            : 0;
}

std::vector<std::uint8_t> readWholeFile(const std::string& path, std::size_t largest)
{
    ByteBuffer bytes;
    readWholeFile(path, bytes, largest);
    return std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.size());
}

}  // namespace druvenke
