// How many pixels a file of so many bytes may hold: the bound on what a decompression bomb
// declares, which the readers check their headers against and the decoder wall every size a
// helper reports.
#pragma once

#include <cstddef>
#include <cstdint>

namespace druvenke {

// The most pixels any real photo or screenshot of bytes bytes holds: a few megapixels, and
// beyond them no more pixels a byte than any of them compresses to.
std::uint64_t mostPixelsFor(std::size_t bytes);

// Whether a picture of so many pixels is out of all proportion to the bytes that hold it.
bool isPictureBomb(std::uint64_t pixels, std::size_t bytes);

}  // namespace druvenke
