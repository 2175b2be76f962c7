// Windows bitmap files built in memory, so that each test writes exactly the file it needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/base/rgb_picture.h"

namespace druvenke::test {

using Rgb = std::array<std::uint8_t, 3>;

struct BitmapForm {
    const char* name;  // after what the form exercises
    int headerSize;    // 12 (OS/2 core), 40, 64 (OS/2 2.x), 108 (version 4) or 124 (version 5)
    int bitCount;
    int compression;                     // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    std::array<std::uint32_t, 3> masks;  // red, green, blue of 16 and 32 bits (contiguous)
    bool topDown;
};

// Every form the reader accepts, bottom-up and top-down.
const std::vector<BitmapForm>& everyBitmapForm();

// The most colours a form holds: 2 with 1 bit, 8 otherwise (what 16 bits keep exactly).
int coloursOf(const BitmapForm& form);

// A width x height picture of the first `colours` of eight colours whose channels are 0 or
// 255, laid out so that no two neighbouring rows or columns are alike.
RgbPicture knownColours(int width, int height, int colours);

// picture stored in form. Palette forms list the picture's colours in order of appearance
// (a full table for 1 and 4 bits, the used count for 8); RLE uses runs and end-of-line;
// 16 and 32 bits set every bit outside the masks. Throws std::invalid_argument when the
// picture has more colours than the form holds.
std::vector<std::uint8_t> encodeBitmap(const RgbPicture& picture, const BitmapForm& form);

// A bitmap of the given size whose colour table is palette (padded to 2^bits entries for
// 1 and 4 bits and the core header) and whose pixel data is data, stored as it is.
std::vector<std::uint8_t> bitmapWithData(const BitmapForm& form, int width, int height,
                                         const std::vector<Rgb>& palette,
                                         const std::vector<std::uint8_t>& data);

// The hostile run-length bitmaps: an end-of-bitmap code alone, declaring a huge picture. With
// 8 bits 1,080 bytes declaring 16384 x 16384; with 4 bits 120 bytes declaring 65500 x 4098.
std::vector<std::uint8_t> endOfBitmapOnly(int bitCount);

// A version-5 bitmap with an ICC profile appended and named in its header as embedded
// (PROFILE_EMBEDDED), or with a file name appended and named as a linked profile
// (PROFILE_LINKED).
std::vector<std::uint8_t> withEmbeddedProfile(std::vector<std::uint8_t> bitmap,
                                              const std::vector<std::uint8_t>& profile);
std::vector<std::uint8_t> withLinkedProfile(std::vector<std::uint8_t> bitmap,
                                            const std::string& path);

// Where the fields of a 40-byte or longer header lie in the file.
namespace at {
inline constexpr std::size_t kPixelOffset = 10;
inline constexpr std::size_t kHeaderSize = 14;
inline constexpr std::size_t kWidth = 18;
inline constexpr std::size_t kHeight = 22;
inline constexpr std::size_t kPlanes = 26;
inline constexpr std::size_t kBitCount = 28;
inline constexpr std::size_t kCompression = 30;
inline constexpr std::size_t kUsedColours = 46;
inline constexpr std::size_t kInfoEnd = 54;  // after a 40-byte header
}  // namespace at

std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t at);
void set16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);
void set32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

}  // namespace druvenke::test
