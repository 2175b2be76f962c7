/*
 * Implements the wire helpers both sides share: scale lookup, zero-ended text packing for replies,
 * and exact reads and writes over stream sockets. Descriptors travel as SCM_RIGHTS data on the
 * first chunk of a message. Interrupted calls are retried and short transfers continued, so each
 * call moves a whole message or returns false.
 */
#include "conversion/wall/wall_protocol.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace druvenke::wall {

// Gives the position of scaleDenom in kScales, or -1 for any other value: 4 gives 2, 3 gives -1.
int scaleIndex(int scaleDenom)
{
    for (int i = 0; i < 4; ++i) {
        if (kScales[i] == scaleDenom)
            return i;
    }
    return -1;
}

std::string packedTexts(const std::vector<std::string>& texts)
{
    std::string packed;
    for (const std::string& text : texts) {
        // A text is ended by its first zero byte, which none of ours holds.
        packed.append(text.c_str());
        packed.push_back('\0');
    }
    return packed;
}

bool unpackTexts(const std::string& packed, std::vector<std::string>& texts)
{
    texts.clear();
    std::size_t start = 0;
    // Every text must end in a zero byte, and trailing bytes without one make the whole input
    // invalid; empty input gives no texts and true.
    while (start < packed.size()) {
        const std::size_t end = packed.find('\0', start);
        if (end == std::string::npos)
            return false;
        texts.push_back(packed.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool readExactly(int fd, void* data, std::size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes read means the stream ended, which fails just as an error does.
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeExactly(int fd, const void* data, std::size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of SIGPIPE; send also requires fd to
        // be a socket.
        const ssize_t put = ::send(fd, at, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool writeWithFiles(int fd, const void* data, std::size_t size, const std::vector<int>& files)
{
    // At least one byte is needed for the descriptors to ride on, and more than kMostFiles would
    // overflow the control buffer.
    if (files.size() > kMostFiles || size == 0)
        return false;
    iovec part{const_cast<void*>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(kMostFiles * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (!files.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(files.size() * sizeof(int));
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(files.size() * sizeof(int));
        std::memcpy(CMSG_DATA(header), files.data(), files.size() * sizeof(int));
    }
    ssize_t put;
    while ((put = ::sendmsg(fd, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    // The files go with the first byte; the rest, if the socket took only part, follows.
    return put > 0 && writeExactly(fd, static_cast<const char*>(data) + put,
                                   size - static_cast<std::size_t>(put));
}

bool readWithFiles(int fd, void* data, std::size_t size, std::vector<int>& files)
{
    files.clear();
    iovec part{data, size};
    // Room for one more, so that too many show as more than was sent rather than as cut off.
    alignas(cmsghdr) char control[CMSG_SPACE((kMostFiles + 1) * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    // MSG_CMSG_CLOEXEC marks each received descriptor close-on-exec as it arrives.
    while ((got = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (got <= 0)
        return false;
    // MSG_CTRUNC means some descriptors were dropped for lack of room.
    bool fits = (message.msg_flags & MSG_CTRUNC) == 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // The count follows from the header's length: for two ints, cmsg_len is CMSG_LEN(8), and
        // (CMSG_LEN(8) - CMSG_LEN(0)) / 4 = 2.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received;
            std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof received);
            files.push_back(received);
        }
    }
    // On failure every received descriptor is closed, so none leaks and files comes back empty.
    if (!fits || files.size() > kMostFiles) {
        for (const int file : files)
            ::close(file);
        files.clear();
        return false;
    }
    // Descriptors arrive only with the first recvmsg; the rest of the message is then read
    // plainly.
    return readExactly(fd, static_cast<char*>(data) + got, size - static_cast<std::size_t>(got));
}

}  // namespace druvenke::wall
