// What a decoder helper's child may take for one request. Its memory follows from what the
// photo's decoding holds (the library's planes and the picture) as the helper reported it,
// never beyond the decoding budget, with a margin for the child itself; its processor time
// grows with the pixels, as far as the photo's file can hold them. Opening a photo reads only
// its headers and gets a fixed, modest allowance.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke::wall {

struct HelperLimits {
    // The helper's own memory (its heap, its libraries' data, its threads' stacks), in bytes;
    // the exchange memory, which the engine holds, is not part of it.
    std::size_t memory = 0;
    // Processor time for the request, all its threads together.
    int seconds = 0;
};

// The helper with its libraries loaded and nothing read yet, and what a decoder's threads and
// the heap's slack add to a picture's planes: the margin on every limit.
inline constexpr std::size_t kHelperMargin = std::size_t{64} << 20;

// Opening a photo: its boxes or chunks, parsed.
HelperLimits openingLimits();

// Decoding a photo the helper said has pixels pixels and whose decoding in a process would
// hold decodingBytes, of which photoBytes, the size of the photo's file, are the photo's own
// bytes.
HelperLimits decodingLimits(std::uint64_t pixels, std::size_t decodingBytes,
                            std::size_t photoBytes);

// The most any request may be given: the decoding budget with the margin. The helper's hard
// limit, which it can never raise.
std::size_t helperMemoryCeiling();

}  // namespace druvenke::wall
