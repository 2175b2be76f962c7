// What marks a TIFF file in its first bytes, whatever it is named. The program tells a photo's
// format by it before the decoder helper reads the photo, so it needs no libtiff.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// The byte order ("II" or "MM") and the version of classic TIFF (42) or BigTIFF (43).
bool tiffSignature(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
