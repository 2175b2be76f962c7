/*
 * Tells a JPEG XL file by its first bytes: 0xFF 0x0A for a bare codestream, else the twelve-byte
 * container signature box.
 */
#include "conversion/jxl/jxl_signature.h"

#include <cstring>

namespace druvenke {

bool jxlSignature(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t kContainer[12] = {0,   0,   0,    0x0C, 'J',  'X',
                                                'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    // A first byte of 0xFF decides alone.
    if (size >= 2 && data[0] == 0xFF)
        return data[1] == 0x0A;
    return size >= sizeof kContainer && std::memcmp(data, kContainer, sizeof kContainer) == 0;
}

}  // namespace druvenke
