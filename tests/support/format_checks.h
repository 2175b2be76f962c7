// Checks every reader of a format from outside goes through alike, and what they compare with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conversion/base/rgb_picture.h"

namespace druvenke::test {

// For each EXIF orientation 1 to 8: a 300 x 200 quadrant picture stored as that orientation
// says, written by encode (which states the orientation its own way), converted as the photo
// named name must come out upright, 640 x 427.
void expectEachOrientationUpright(
    const std::string& name,
    const std::function<std::vector<std::uint8_t>(const RgbPicture& stored, int orientation)>&
        encode);

// The same picture as a JPEG of full chroma, converted: what a lossless photo of another format
// must come out as, and a lossy one close to.
RgbPicture jpegTwin(const RgbPicture& picture);

// The pixel at x, y of picture: its three samples.
inline const std::uint8_t* pixelAt(const RgbPicture& picture, int x, int y)
{
    return picture.row(y) + 3 * x;
}

// Writes value big-endian at bytes[at], as PNG and ISO-BMFF store their fields.
void setBig32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

// picture tagged Display P3, as a PNG with that profile converts: what another format's P3
// photo must come out as.
RgbPicture displayP3Reference(const RgbPicture& picture);

}  // namespace druvenke::test
