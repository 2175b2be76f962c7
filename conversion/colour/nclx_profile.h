// The colours a HEIF states as numbers (its nclx box: primaries and transfer) written as an
// ICC profile, so that they are converted to sRGB by the same path as an embedded profile.
//
// Transfer characteristics: sRGB (13), and BT.709, BT.601 and BT.2020 (1, 6, 14, 15), which
// cameras and phones use for display-referred pictures, take the sRGB curve, as browsers show
// them; 4 and 5 are gammas of 2.2 and 2.8, 8 is linear; unspecified ones are sRGB's.
//
// PQ (16) and HLG (18) pictures have no SDR base to show; they are mapped by one tone curve,
// channel by channel: the signal becomes light relative to the reference white of 203 cd/m^2
// (PQ: the ST 2084 curve; HLG: its inverse OETF and a system gamma of 1.2 for a 1000 cd/m^2
// display), which is kept as it is up to 0.8 of white and rolled off above by
// 0.8 + 0.2 (1 - e^(-(L - 0.8) / 0.2)), so highlights approach white without clipping.
#pragma once

#include <cstdint>
#include <vector>

namespace druvenke {

struct NclxColours {
    // CIE xy of the primaries and the white point, as the box's primaries code stands for.
    double red[2] = {0.64, 0.33};
    double green[2] = {0.30, 0.60};
    double blue[2] = {0.15, 0.06};
    double white[2] = {0.3127, 0.3290};
    int transfer = 13;  // ITU-T H.273 transfer characteristics
};

// The colours H.273's codes stand for, as a PNG's cICP chunk gives them: the primaries of
// codes 1, 4 to 9, 11, 12 and 22 (any other leaves BT.709's, which sRGB shares).
NclxColours nclxColoursOf(int primaries, int transfer);

// The ICC profile of these colours (v4, RGB, matrix and curves). Throws std::bad_alloc when
// lcms2 cannot build it.
std::vector<std::uint8_t> nclxProfile(const NclxColours& colours);

}  // namespace druvenke
