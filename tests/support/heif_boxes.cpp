/*
 * Builds ISO-BMFF boxes byte by byte. Fields appends big-endian numbers, four-character codes and
 * raw bytes, returning itself for chaining, and box and fullBox wrap content in a header.
 */
#include "tests/support/heif_boxes.h"

namespace druvenke::test {

Fields& Fields::number(std::uint64_t value, int size)
{
    // Writes the low size bytes, highest first: number(0x0102, 2) gives 01 02.
    for (int i = size - 1; i >= 0; --i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

Fields& Fields::type(const char* fourcc)
{
    bytes.insert(bytes.end(), fourcc, fourcc + 4);
    return *this;
}

Fields& Fields::append(const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

Bytes box(const char* type, const Bytes& content)
{
    // The 32-bit size counts the 8-byte header too, so 10 bytes of content give 18.
    return Fields().number(8 + content.size(), 4).type(type).append(content).bytes;
}

Bytes fullBox(const char* type, int version, std::uint32_t flags, const Bytes& content)
{
    return box(type, Fields().number(version, 1).number(flags, 3).append(content).bytes);
}

Bytes pictureHandler()
{
    // A zero pre_defined, handler type pict, three zero reserved words and the zero ending an
    // empty name.
    return fullBox("hdlr", 0, 0,
                   Fields()
                       .number(0, 4)
                       .type("pict")
                       .number(0, 4)
                       .number(0, 4)
                       .number(0, 4)
                       .number(0, 1)
                       .bytes);
}

}  // namespace druvenke::test
