/*
 * Interleaves one row of a decoder's planes into out, reading one- or two-byte samples as
 * planes_.wide says, and writing four channels only when an alpha plane exists.
 */
#include "conversion/base/planar_rows.h"

namespace druvenke {

void PlanarRows::copyRow(int y, std::uint8_t* out) const
{
    // With wide planes, out is written as 16-bit samples, so it needs two bytes for each sample.
    if (planes_.wide)
        interleave(y, reinterpret_cast<std::uint16_t*>(out));
    else
        interleave(y, out);
}

template <typename Sample>
void PlanarRows::interleave(int y, Sample* out) const
{
    const Sample* row[4] = {};
    for (int p = 0; p < 4; ++p) {
        // A grey picture's one plane serves as red, green and blue.
        const int source = planes_.plane[p] == nullptr && p < 3 ? 0 : p;
        if (planes_.plane[source] != nullptr)
            row[p] = reinterpret_cast<const Sample*>(
                planes_.plane[source] + planes_.stride[source] * static_cast<std::size_t>(y));
    }
    // Without an alpha plane a pixel takes three samples: a row of width 4 writes 12.
    if (row[3] == nullptr) {
        for (int x = 0; x < width_; ++x, out += 3) {
            out[0] = row[0][x];
            out[1] = row[1][x];
            out[2] = row[2][x];
        }
        return;
    }
    for (int x = 0; x < width_; ++x, out += 4) {
        out[0] = row[0][x];
        out[1] = row[1][x];
        out[2] = row[2][x];
        out[3] = row[3][x];
    }
}

}  // namespace druvenke
