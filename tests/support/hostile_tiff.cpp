/*
 * Makes hostile TIFFs by encoding a small, valid TIFF with encodeTestTiff and then patching values
 * in its IFDs in place. The header stays well-formed, but what it declares goes far past the bytes
 * that are actually present. get and put read and write little-endian integers through
 * bounds-checked access, entryOf finds a tag's 12-byte entry, and setTag overwrites the value held
 * inside that entry. Each public function builds its own fresh file, so nothing is shared between
 * them.
 */
#include "tests/support/hostile_tiff.h"

#include <stdexcept>

#include <tiffio.h>

#include "tests/support/tiff_fixture.h"

namespace druvenke::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads size bytes starting at at, least significant first: the bytes 0x34 0x12 with size 2 give
// 0x1234. b.at throws std::out_of_range when the field runs past the end.
std::uint32_t get(const Bytes& b, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | b.at(at + static_cast<std::size_t>(i));
    return value;
}

void put(Bytes& b, std::size_t at, int size, std::uint32_t value)
{
    for (int i = 0; i < size; ++i)
        b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

// The entry of tag in the little-endian IFD at ifd, or throws.
std::size_t entryOf(const Bytes& tiff, std::size_t ifd, std::uint16_t tag)
{
    // An IFD is a 2-byte entry count followed by 12-byte entries, each holding tag (2 bytes), type
    // (2), count (4), and value or offset (4).
    const std::uint32_t count = get(tiff, ifd, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (get(tiff, entry, 2) == tag)
            return entry;
    }
    throw std::runtime_error("hostile TIFF: no such tag");
}

// Sets tag's first value (SHORT or LONG, held in the entry itself) in the IFD at ifd.
void setTag(Bytes& tiff, std::size_t ifd, std::uint16_t tag, std::uint32_t value)
{
    const std::size_t entry = entryOf(tiff, ifd, tag);
    // The write width comes from the entry's type at entry + 2: a SHORT fills the first 2 bytes of
    // the value field, and a LONG fills all 4.
    put(tiff, entry + 8, get(tiff, entry + 2, 2) == TIFF_SHORT ? 2 : 4, value);
}

Bytes small()
{
    return encodeTestTiff(RgbPicture(16, 16, 200));
}

std::size_t firstIfd(const Bytes& tiff)
{
    // Bytes 4 to 7 of the TIFF header hold the offset of the first IFD.
    return get(tiff, 4, 4);
}

}  // namespace

Bytes tiffDeclaringHugePicture()
{
    Bytes tiff = small();
    setTag(tiff, firstIfd(tiff), TIFFTAG_IMAGEWIDTH, 60000);
    setTag(tiff, firstIfd(tiff), TIFFTAG_IMAGELENGTH, 60000);
    return tiff;
}

Bytes tiffWithStripsPastTheEnd()
{
    TiffOptions one;
    Bytes tiff = encodeTestTiff(RgbPicture(64, 8, 200), one);  // one strip
    setTag(tiff, firstIfd(tiff), TIFFTAG_STRIPOFFSETS, 0x7FFFFF00);
    return tiff;
}

Bytes tiffDeclaringCountlessStrips()
{
    Bytes tiff = encodeTestTiff(RgbPicture(2000, 8, 200));
    const std::size_t ifd = firstIfd(tiff);
    // Only the height and rows-per-strip change, so the strip offset and byte-count arrays keep
    // the encoder's few entries. A reader that trusts the header expects 65000 of them.
    setTag(tiff, ifd, TIFFTAG_IMAGELENGTH, 65000);
    setTag(tiff, ifd, TIFFTAG_ROWSPERSTRIP, 1);
    return tiff;
}

Bytes tiffWithPagesInALoop()
{
    TiffOptions twoPages;
    twoPages.laterPages = 1;
    Bytes tiff = encodeTestTiff(RgbPicture(16, 16, 200), twoPages);
    const std::size_t first = firstIfd(tiff);
    // An IFD's next-IFD offset sits just past its entries, at ifd + 2 + 12 × count. The first
    // page's next-IFD offset leads to the second page.
    const std::size_t second = get(tiff, first + 2 + 12 * get(tiff, first, 2), 4);
    // The second page's next-IFD offset is overwritten with the first page's offset, closing the
    // chain into a loop.
    put(tiff, second + 2 + 12 * get(tiff, second, 2), 4, static_cast<std::uint32_t>(first));
    return tiff;
}

Bytes tiffDeflateBomb()
{
    TiffOptions deflated;
    deflated.compression = COMPRESSION_ADOBE_DEFLATE;
    // A picture of uniform value 255 deflates to very little, while its strips unpack to 1200 ×
    // 1200 × 3 = 4,320,000 bytes.
    return encodeTestTiff(RgbPicture(1200, 1200, 255), deflated);
}

Bytes jxlDeclaringHugeCanvas()
{
    // The signature, then a SizeHeader of two 30-bit sizes (the largest field the header has).
    return {0xFF, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07};
}

}  // namespace druvenke::test
