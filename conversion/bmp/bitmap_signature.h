// What marks a Windows bitmap in its first bytes, whatever it is named. The program tells a
// photo's format by it before the decoder helper reads the photo.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// "BM" and an info header of a size a bitmap has: "BM" alone is too weak a sign.
bool bitmapSignature(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
