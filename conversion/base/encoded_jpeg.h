// A JPEG stream in memory: a result before it is written, or a bitmap's pre-conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/base/byte_buffer.h"

namespace druvenke {

// An encoded JPEG stream. Encoding into it again reuses its buffer.
struct EncodedJpeg {
    ByteBuffer bytes;  // the stream, all of its size()

    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return bytes.size(); }
};

}  // namespace druvenke
