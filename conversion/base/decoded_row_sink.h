// Where a decoder puts its rows as they come, so that a picture need not be held whole.
#pragma once

#include <cstdint>

namespace druvenke {

// Receives a decoded picture's rows, top row first, three bytes (red, green, blue) a pixel.
class DecodedRowSink {
public:
    virtual void takeRow(int y, const std::uint8_t* pixels) = 0;

protected:
    ~DecodedRowSink() = default;
};

}  // namespace druvenke
