// What marks a JPEG file in its first bytes, whatever it is named. The program tells a photo's
// format by it before the decoder helper reads the photo, so it needs no decoding library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// The start of image and the first marker's lead byte.
bool jpegSignature(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
