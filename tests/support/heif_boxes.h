// Writing the boxes of a HEIF file by hand, for fixtures no encoder writes.
#pragma once

#include <cstdint>

#include "tests/support/format_fixtures.h"

namespace druvenke::test {

// Big-endian fields, one after another.
struct Fields {
    Bytes bytes;

    Fields& number(std::uint64_t value, int size);
    Fields& type(const char* fourcc);
    Fields& append(const Bytes& more);
};

Bytes box(const char* type, const Bytes& content);
// A box with a version and flags before its content.
Bytes fullBox(const char* type, int version, std::uint32_t flags, const Bytes& content);
// The hdlr box of a picture: the "pict" handler, three reserved words and an empty name.
Bytes pictureHandler();

}  // namespace druvenke::test
