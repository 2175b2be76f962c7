/*
 * Checks the file type box: it reads the box's declared size, big-endian, caps it at the buffer,
 * and compares each four-byte brand field in it against the HEIF and AVIF brands.
 */
#include "conversion/heif/heif_signature.h"

#include <algorithm>
#include <cstring>

namespace druvenke {

bool heifSignature(const std::uint8_t* data, std::size_t size)
{
    if (size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0)
        return false;
    // A declared size beyond the buffer is cut to it, so no brand is read past size: a box
    // declaring 32 bytes in a 20-byte buffer is searched at 8 and 16 only.
    const std::size_t box =
        std::min<std::size_t>(size, std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 |
                                        std::uint32_t{data[2]} << 8 | data[3]);
    static const char* const kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
                                          "hevs", "mif1", "msf1", "mif2", "avif", "avis"};
    // The major brand at 8, then the minor version, then the compatible brands.
    for (std::size_t at = 8; at + 4 <= box; at += at == 8 ? 8 : 4) {
        for (const char* brand : kBrands) {
            if (std::memcmp(data + at, brand, 4) == 0)
                return true;
        }
    }
    return false;
}

}  // namespace druvenke
