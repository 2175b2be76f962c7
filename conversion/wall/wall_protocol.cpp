#include "conversion/wall/wall_protocol.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace druvenke::wall {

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

}  // namespace druvenke::wall
