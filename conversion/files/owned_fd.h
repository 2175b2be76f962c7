// A file descriptor closed when it goes.
#pragma once

#include <unistd.h>
#include <utility>

namespace druvenke {

class OwnedFd {
public:
    // fd: -1 for none.
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace druvenke
