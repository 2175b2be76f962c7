// What marks a PNG file in its first bytes, whatever it is named. The program tells a photo's
// format by it before the decoder helper reads the photo, so it needs no libspng.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// The eight bytes every PNG starts with.
bool pngSignature(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
