// A picture a decoder keeps as separate planes (R, G, B and alpha, or grey and alpha), turned
// into interleaved rows one at a time, so that the picture is never held twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/base/sample_rows.h"

namespace druvenke {

struct SamplePlanes {
    // R, G, B and alpha; G and B null for a grey picture, alpha null for none.
    const std::uint8_t* plane[4] = {};
    std::size_t stride[4] = {};  // bytes
    bool wide = false;           // two bytes a sample, in the machine's order
};

// Rows of width pixels: R, G, B, and A when there is an alpha plane, each sample as wide as the
// planes'.
class PlanarRows final : public SampleRows {
public:
    PlanarRows(const SamplePlanes& planes, int width) : planes_(planes), width_(width) {}

    void copyRow(int y, std::uint8_t* out) const override;

private:
    template <typename Sample>
    void interleave(int y, Sample* out) const;

    SamplePlanes planes_;
    int width_;
};

}  // namespace druvenke
