// What marks a WebP file in its first bytes, whatever it is named. The program tells a photo's
// format by it before the decoder helper reads the photo, so it needs no libwebp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// A RIFF file of form "WEBP".
bool webpSignature(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
