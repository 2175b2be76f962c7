// What marks a HEIF file (HEIC, HEIF, AVIF) in its first bytes, whatever it is named, read by
// hand from its file type box: the program tells a photo's format by it before the decoder
// helper reads the photo, so it needs no libheif.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// An ISO-BMFF file type box whose major or compatible brands name a HEIF still image.
bool heifSignature(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
