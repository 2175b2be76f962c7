#include "conversion/wall/exchange_memory.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace druvenke::wall {
namespace {

constexpr std::size_t kPage = 4096;

}  // namespace

std::size_t wholePages(std::size_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

ExchangeMemory::ExchangeMemory()
{
    fd_ = ::memfd_create("druvenke-exchange", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category());
    if (::fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
        const int err = errno;
        ::close(fd_);
        throw std::system_error(err, std::generic_category());
    }
}

ExchangeMemory::~ExchangeMemory()
{
    if (data_ != nullptr)
        ::munmap(data_, size_);
    ::close(fd_);
}

bool ExchangeMemory::reserve(std::size_t bytes)
{
    bytes = wholePages(bytes);
    if (bytes <= size_)
        return true;
    if (bytes > ExchangeView::kRange || ::ftruncate(fd_, static_cast<off_t>(bytes)) != 0)
        return false;
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED)
        return false;
    if (data_ != nullptr)
        ::munmap(data_, size_);
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = bytes;
    return true;
}

bool ExchangeMemory::fill(const std::uint8_t* bytes, std::size_t count)
{
    if (count > size_) {
        errno = ENOMEM;
        return false;
    }
    for (std::size_t done = 0; done < count;) {
        const ssize_t written = ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            errno = written == 0 ? ENOSPC : errno;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

ExchangeView::ExchangeView(int fd) : fd_(fd)
{
    // Address space only: nothing is taken until the memory is mapped over it. Under a limit
    // on the address space (ulimit -v), as much as it leaves: larger photos then fail alone.
    for (std::size_t range = kRange; range >= kLeastRange && base_ == nullptr; range /= 2) {
        void* reserved =
            ::mmap(nullptr, range, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved != MAP_FAILED) {
            base_ = static_cast<std::uint8_t*>(reserved);
            range_ = range;
        }
    }
}

bool ExchangeView::map(std::size_t size)
{
    if (size == size_)
        return true;
    if (base_ == nullptr || size > range_ || size % kPage != 0 || size < size_)
        return false;
    if (::mmap(base_, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd_, 0) == MAP_FAILED)
        return false;
    size_ = size;
    return true;
}

PhotoFileView::PhotoFileView(int fd, std::size_t size)
{
    // Writable, as readers may mend a photo's bytes in place, but private: only their copy.
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // The file's pages, in the system's cache, mapped at once rather than a fault for every
    // few; as read, so that only those a reader changes become the child's own.
    ::madvise(mapped, size, MADV_POPULATE_READ);
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = size;
}

PhotoFileView::~PhotoFileView()
{
    if (data_ != nullptr)
        ::munmap(data_, size_);
}

PhotoFileView& PhotoFileView::operator=(PhotoFileView&& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

}  // namespace druvenke::wall
