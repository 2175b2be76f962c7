#include "conversion/files/file_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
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

// One read of up to count bytes at offset: how many came, 0 at the end of the file.
std::size_t readAt(int fd, const std::string& path, std::uint8_t* into, std::size_t count,
                   std::size_t offset)
{
    for (;;) {
        const ssize_t got = ::pread(fd, into, count, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw ConversionError(cannotOpenText(path, errno));
    }
}

}  // namespace

void requireRegularFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw ConversionError(cannotOpenText(path, errno));
    requireRegular(path, st);
}

SourceFile::SourceFile(const std::string& path, std::size_t largest)
    : path_(path), largest_(largest)
{
    // Looked at before opening: opening a device can already do something.
    requireRegularFile(path);
    // Without blocking: a FIFO put in its place since would wait for a writer for ever.
    fd_ = OwnedFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd_.valid())
        throw ConversionError(cannotOpenText(path, errno));
    struct stat st {};
    if (::fstat(fd(), &st) != 0)
        throw ConversionError(cannotOpenText(path, errno));
    requireRegular(path, st);
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ > largest)
        throw ConversionError(memoryBudgetText(largest));
}

void SourceFile::readStart(std::size_t count, ByteBuffer& into) const
{
    into.resize(std::min(count, size_));
    std::size_t used = 0;
    for (std::size_t got = 1; used < into.size() && got > 0; used += got)
        got = readAt(fd(), path_, into.data() + used, into.size() - used, used);
    into.resize(used);
}

void SourceFile::readWhole(ByteBuffer& into) const
{
    // One byte more than the size, so that the end shows without growing the buffer. The
    // buffer is not cleared: reading fills what is used.
    into.resize(0);
    into.reserve(size_ + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == into.capacity()) {
            // The file grew while it was read.
            if (used > largest_)
                throw ConversionError(memoryBudgetText(largest_));
            into.resize(used);
            into.reserve(std::min(used * 2, largest_ + 1));
        }
        const std::size_t got =
            readAt(fd(), path_, into.data() + used, into.capacity() - used, used);
        if (got == 0)
            break;
        used += got;
    }
    into.resize(used);
}

bool SourceFile::cacheForMapping(ByteBuffer& scratch) const
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Mapped only to ask which pages are cached; none is touched.
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd(), 0);
    if (mapped == MAP_FAILED)
        return false;
    scratch.resize((size_ + page - 1) / page);
    const int asked = ::mincore(mapped, size_, scratch.data());
    ::munmap(mapped, size_);
    // The system tells only of files the user owns or may write; others are read through.
    const bool cached =
        asked == 0 && std::all_of(scratch.data(), scratch.data() + scratch.size(),
                                  [](std::uint8_t page) { return (page & 1) != 0; });
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    scratch.resize(cached ? 0 : kPiece);
    for (std::size_t at = 0, got = 1; !cached && at < size_ && got > 0; at += got)
        got = readAt(fd(), path_, scratch.data(), kPiece, at);
    scratch.resize(0);
    return true;
}

void readWholeFile(const std::string& path, ByteBuffer& into, std::size_t largest)
{
    SourceFile(path, largest).readWhole(into);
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
