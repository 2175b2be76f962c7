/*
 * Checks whether a buffer starts with the three bytes that open a JPEG.
 */
#include "conversion/jpeg/jpeg_signature.h"

namespace druvenke {

bool jpegSignature(const std::uint8_t* data, std::size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace druvenke
