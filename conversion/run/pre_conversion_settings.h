// The window's hidden pre-conversion settings, as the bitmap pre-conversion reads them.
// The batch run's host interface extends this one, so that the window (or the terminal)
// supplies the values through the same interface it supplies everything else.
#pragma once

namespace druvenke {

class PreConversionSettings {
public:
    virtual ~PreConversionSettings() = default;
    // JPEG quality of the intermediate file (the hidden spin edit; 100 in the window).
    virtual int sKompres() const { return 100; }
    // Bit-depth choice (the hidden drop-down list; index 0, "24 Bit", in the window).
    virtual int cBit() const { return 0; }
};

}  // namespace druvenke
