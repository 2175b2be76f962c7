/*
 * Checks the twelve-byte RIFF header that marks WebP, skipping its four-byte size field.
 */
#include "conversion/webp/webp_signature.h"

#include <cstring>

namespace druvenke {

bool webpSignature(const std::uint8_t* data, std::size_t size)
{
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

}  // namespace druvenke
