// JPEG files as a hostile user makes them: small files whose headers promise far more work
// than a photo needs. Built from real small JPEGs, so libjpeg reads their headers as valid.
#pragma once

#include <cstdint>
#include <vector>

namespace druvenke::test {

// jpeg with its frame header (SOF0, SOF1 or SOF2) declaring width x height; the data stays
// that of the small picture, so decoding it runs out of data early.
std::vector<std::uint8_t> declaringSize(std::vector<std::uint8_t> jpeg, int width, int height);

// A small progressive JPEG (4:4:4 when fullChroma) whose header declares width x height.
std::vector<std::uint8_t> hugeProgressiveJpeg(int width, int height, bool fullChroma);

// A small progressive JPEG (one grey component when grey) whose last scan is repeated until
// it has `scans` scans in all; each repeat is a legal scan that only refines what is there.
std::vector<std::uint8_t> manyScansJpeg(int scans, bool grey = false);

// jpeg with, after its own APPn segments, `count` APP1 segments of 65533 bytes of data that
// is not EXIF, then the first APPn segment of `more` (an EXIF one, say) when it is given.
std::vector<std::uint8_t> paddedWithApp1(const std::vector<std::uint8_t>& jpeg, int count,
                                         const std::vector<std::uint8_t>& more = {});

// jpeg with `count` APP2 segments right after its start that are colour profile pieces
// holding no profile bytes (their 14-byte header alone, numbered 1 of 1).
std::vector<std::uint8_t> emptyProfilePieces(const std::vector<std::uint8_t>& jpeg, int count);

// The number of start-of-scan markers in jpeg.
int scanCount(const std::vector<std::uint8_t>& jpeg);

}  // namespace druvenke::test
