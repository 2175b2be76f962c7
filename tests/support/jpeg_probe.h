// What a test needs to know about a written JPEG: its size, its components, its
// quantisation tables and its pixels, read back with libjpeg.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "conversion/rgb_picture.h"

namespace druvenke::test {

struct JpegProbe {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<std::array<unsigned, 64>> quantTables;  // in the order of their numbers
    RgbPicture picture;  // decoded without fancy upsampling, so flat areas stay flat
};

// Throws std::runtime_error when libjpeg cannot read bytes.
JpegProbe probeJpeg(const std::vector<std::uint8_t>& bytes);

}  // namespace druvenke::test
