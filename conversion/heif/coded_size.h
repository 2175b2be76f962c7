// The largest picture an HEVC or AV1 stream declares, read from its parameter sets before a
// decoder sees them: the decoder allocates whatever they say, whatever the container says.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// Pixels of the largest picture that the sequence parameter sets of an HEVC stream declare,
// or 0 for none. The stream is NAL units each behind a 4-byte big-endian length, as libheif
// hands them to its decoder; a malformed rest is left to the decoder.
std::uint64_t largestHevcPicture(const std::uint8_t* data, std::size_t size);

// The same for the sequence headers of an AV1 stream of OBUs (the low-overhead format).
std::uint64_t largestAv1Picture(const std::uint8_t* data, std::size_t size);

}  // namespace druvenke
