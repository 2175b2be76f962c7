// A byte buffer that keeps its memory from one photo to the next and never clears the bytes
// it makes room for: a worker reading photo after photo into it pays for neither a fresh
// allocation (with its page faults) nor a zero-fill each time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer() { release(); }
    ByteBuffer(ByteBuffer&& other) noexcept { *this = static_cast<ByteBuffer&&>(other); }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    std::uint8_t* data() { return bytes_; }
    const std::uint8_t* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }

    // Makes room for at least n bytes, keeping the first size() ones; the rest are undefined.
    // Throws std::bad_alloc.
    void reserve(std::size_t n);
    // Frees the memory.
    void release();
    // Sets the size; bytes past the old size are undefined until written.
    void resize(std::size_t n)
    {
        reserve(n);
        size_ = n;
    }

private:
    std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace druvenke
