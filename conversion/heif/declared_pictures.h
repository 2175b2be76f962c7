// The largest picture anything in a HEIF file makes libheif allocate or decode: a grid's or an
// overlay's canvas, which libheif takes from the item's own record; the frames the HEVC and AV1
// streams declare, which their decoders take from the streams; and a grid's tiles, each of them
// decoded whole. None need agree with the size the container states, which is all libheif
// checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// Pixels of that largest picture, 0 when the file declares none that can be read; the most
// there are when its items' data add up to far more than the file.
std::uint64_t largestDeclaredPicture(const std::uint8_t* file, std::size_t size);

}  // namespace druvenke
