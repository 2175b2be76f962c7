// What marks a JPEG XL file in its first bytes, whatever it is named: the program tells a
// photo's format by it before the decoder helper reads the photo, so it is checked by hand,
// deciding as libjxl's JxlSignatureCheck does, without libjxl.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// A bare codestream (0xFF 0x0A) or the container's signature box.
bool jxlSignature(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
