// Rows of a picture that a decoder keeps in another layout (YCbCr planes) and that are turned
// into interleaved samples one at a time, so that the picture is never held twice.
#pragma once

#include <cstdint>

namespace druvenke {

class SampleRows {
public:
    // Writes row y as the SamplePicture that points here lays its rows out.
    virtual void copyRow(int y, std::uint8_t* out) const = 0;

protected:
    ~SampleRows() = default;
};

}  // namespace druvenke
