/*
 * Tells a PNG by comparing the first eight bytes with the fixed PNG signature.
 */
#include "conversion/png/png_signature.h"

#include <algorithm>

namespace druvenke {

bool pngSignature(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size test runs first, so shorter data, including empty data, gives false without reading
    // past its end.
    return size >= 8 && std::equal(kSignature, kSignature + 8, data);
}

}  // namespace druvenke
