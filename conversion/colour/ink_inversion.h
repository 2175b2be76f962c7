// CMYK inks turned into light plainly, for a photo whose profile says nothing better.
#pragma once

#include <cstdint>

namespace druvenke {

// One ink channel over black to a light level. Adobe's JPEGs store inks inverted.
inline std::uint8_t inkToLight(unsigned ink, unsigned black, bool inverted)
{
    if (!inverted) {
        ink = 255 - ink;
        black = 255 - black;
    }
    return static_cast<std::uint8_t>((ink * black + 127) / 255);
}

}  // namespace druvenke
