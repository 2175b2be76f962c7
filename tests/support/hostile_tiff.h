// TIFF and JPEG XL files as a hostile sender makes them: what a few bytes can declare.
#pragma once

#include <cstdint>
#include <vector>

namespace druvenke::test {

// A small TIFF whose header declares 60000 x 60000 pixels.
std::vector<std::uint8_t> tiffDeclaringHugePicture();
// A small TIFF whose strips lie far past the end of the file.
std::vector<std::uint8_t> tiffWithStripsPastTheEnd();
// A TIFF of one row a strip declaring 65000 rows: 65000 strips in a file of 8 of them.
std::vector<std::uint8_t> tiffDeclaringCountlessStrips();
// A TIFF of two pages whose second page's next page is the first again.
std::vector<std::uint8_t> tiffWithPagesInALoop();
// A flat 1200 x 1200 picture, deflated to about a thousandth of its pixels' bytes.
std::vector<std::uint8_t> tiffDeflateBomb();
// A bare JPEG XL codestream declaring a 2^30 x 2^30 canvas, and nothing after it.
std::vector<std::uint8_t> jxlDeclaringHugeCanvas();

}  // namespace druvenke::test
