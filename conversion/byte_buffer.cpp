#include "conversion/byte_buffer.h"

#include <cstring>

namespace druvenke {

void ByteBuffer::reserve(std::size_t n)
{
    if (n <= capacity_)
        return;
    // Nothing to keep: the old memory goes first, so that two buffers are never held at once.
    if (size_ == 0)
        bytes_.reset();
    // Default-initialised: the bytes are not cleared, since they are about to be overwritten.
    std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[n]);
    if (size_ > 0)
        std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = n;
}

}  // namespace druvenke
