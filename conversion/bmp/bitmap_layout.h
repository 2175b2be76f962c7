// What a bitmap's headers say, every field checked against the file's size: private to the
// bitmap reader, which parses them once per photo (BitmapFile).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace druvenke {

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
