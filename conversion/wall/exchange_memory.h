// The memory the engine and its decoder helper share: a memfd that the engine grows and never
// shrinks (it is sealed against shrinking, so the helper can never pull pages from under the
// engine's mapping), mapped by both. The photo's bytes go in at its start; the answer's pixels
// come back further on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke::wall {

// The engine's side: it makes the memory and sizes it.
class ExchangeMemory {
public:
    // Throws std::system_error when the system makes no memfd.
    ExchangeMemory();
    ~ExchangeMemory();
    ExchangeMemory(const ExchangeMemory&) = delete;
    ExchangeMemory& operator=(const ExchangeMemory&) = delete;

    int fd() const { return fd_; }
    std::size_t size() const { return size_; }
    std::uint8_t* data() { return data_; }

    // Makes the memory at least bytes large (in whole pages), keeping what it holds; false
    // when the system has no room.
    bool reserve(std::size_t bytes);
    // Puts count bytes at its start, reserved before. Written rather than copied into the
    // mapping: the kernel then fills fresh pages without clearing them first, which for a
    // large file costs as much as the copy. False when the system has no room.
    bool fill(const std::uint8_t* bytes, std::size_t count);

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    std::uint8_t* data_ = nullptr;
};

// The helper's side: the memory mapped at one address for the helper's whole life, so that a
// photo opened on its bytes stays valid when the engine grows the memory for an answer.
class ExchangeView {
public:
    // fd: the memory, passed down by the engine. Reserves the address range once.
    explicit ExchangeView(int fd);

    // Maps the memory's first size bytes; false when they do not fit the reserved range or
    // cannot be mapped.
    bool map(std::size_t size);
    std::uint8_t* data() const { return base_; }
    std::size_t size() const { return size_; }

    // The most the engine ever shares: more than the decoding budget with an answer besides.
    static constexpr std::size_t kRange = std::size_t{4} << 30;
    // The least range reserved where the address space is limited.
    static constexpr std::size_t kLeastRange = std::size_t{16} << 20;

private:
    int fd_;
    std::uint8_t* base_ = nullptr;
    std::size_t range_ = 0;  // reserved at base_
    std::size_t size_ = 0;
};

// The helper's side of a photo the engine sent as its open file: the file mapped, so its
// pages are the system's file cache rather than a copy (but for those a reader changes, which
// are the helper's own), for as long as the photo is open. A file cut short meanwhile ends
// the helper (SIGBUS), which fails that photo only.
class PhotoFileView {
public:
    PhotoFileView() = default;
    // Throws std::bad_alloc when it cannot be mapped.
    PhotoFileView(int fd, std::size_t size);
    ~PhotoFileView();
    PhotoFileView(PhotoFileView&& other) noexcept { *this = static_cast<PhotoFileView&&>(other); }
    PhotoFileView& operator=(PhotoFileView&& other) noexcept;

    std::uint8_t* data() const { return data_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Rounds bytes up to whole pages.
std::size_t wholePages(std::size_t bytes);

}  // namespace druvenke::wall
