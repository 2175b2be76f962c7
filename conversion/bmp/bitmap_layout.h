// What a bitmap's headers say, every field checked against the file's size: private to the
// bitmap reader, which parses them once per photo (BitmapFile). The forms it reads are listed
// in bitmap_reader.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace druvenke {

constexpr std::uint32_t kPlain = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

// Little-endian fields as the headers and 16- and 32-bit pixels store them.
inline std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct BitmapLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;         // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    std::array<std::uint32_t, 3> masks{};  // red, green, blue; 16 and 32 bits only
    std::size_t tableStart = 0;
    std::size_t tableEntries = 0;  // as the file stores them; only the first 256 can be used
    std::size_t entrySize = 4;
    std::size_t pixelStart = 0;
    // An embedded profile's place, as the version-5 header gives it (unchecked).
    bool embeddedProfile = false;
    std::uint64_t profileStart = 0;
    std::uint64_t profileSize = 0;
};

// Reads and checks the headers of the bitmap in data[0, size), size > 0. Throws as BitmapFile
// does.
BitmapLayout readBitmapLayout(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
