/*
 * Tells a bitmap by "BM" and by the little-endian info header size at offset 14, which must be one
 * of the listed sizes; reading it needs 18 bytes.
 */
#include "conversion/bmp/bitmap_signature.h"

#include "conversion/bmp/bitmap_layout.h"

namespace druvenke {

bool bitmapSignature(const std::uint8_t* data, std::size_t size)
{
    if (size < 18 || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::uint32_t header = le32(data + 14);
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
           header == 108 || header == 124;
}

}  // namespace druvenke
