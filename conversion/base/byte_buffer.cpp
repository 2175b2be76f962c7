#include "conversion/base/byte_buffer.h"

#include <cstring>
#include <new>

#include "conversion/base/large_pages.h"

namespace druvenke {
namespace {

// From here on a buffer is a photo's worth and comes in large pages (large_pages.h).
constexpr std::size_t kLargeBuffer =
    kBytesInLargePages ? std::size_t{1} << 20 : static_cast<std::size_t>(-1);

std::uint8_t* take(std::size_t n)
{
    if (n < kLargeBuffer)
        return new std::uint8_t[n];  // default-initialised: about to be overwritten
    void* memory = mapLargeMemory(n);
    if (memory == nullptr)
        throw std::bad_alloc();
    return static_cast<std::uint8_t*>(memory);
}

void giveBack(std::uint8_t* bytes, std::size_t n)
{
    if (n < kLargeBuffer)
        delete[] bytes;
    else
        unmapLargeMemory(bytes, n);
}

}  // namespace

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        bytes_ = other.bytes_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.bytes_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

void ByteBuffer::release()
{
    giveBack(bytes_, capacity_);
    bytes_ = nullptr;
    size_ = capacity_ = 0;
}

void ByteBuffer::reserve(std::size_t n)
{
    if (n <= capacity_)
        return;
    // Nothing to keep: the old memory goes first, so that two buffers are never held at once.
    if (size_ == 0)
        release();
    std::uint8_t* grown = take(n);
    if (size_ > 0)
        std::memcpy(grown, bytes_, size_);
    const std::size_t size = size_;
    release();
    bytes_ = grown;
    size_ = size;
    capacity_ = n;
}

}  // namespace druvenke
