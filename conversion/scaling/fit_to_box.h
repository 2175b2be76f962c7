// The arithmetic of the fit into the box: a pure function, so every case can be checked
// without a picture.
#pragma once

namespace druvenke {

// The box a photo is fitted into, in pixels.
struct BoxSize {
    int width = 0;
    int height = 0;
};

struct BoxFit {
    int width = 0;  // fitted size Wo x Ho: one side equals the box's side
    int height = 0;
    long double ratio = 0;  // R: the smaller of Wi / Wo and Hi / Ho
    int wholeRatio = 0;     // t: R without its fraction
    int scaleDenom = 1;     // s: the decoder reduces by 1/s (1, 2, 4 or 8)
};

// Fits a wi x hi picture into a wb x hb box. Ai = wi / hi and Ab = wb / hb are kept as
// 32-bit floats, so that pictures of nearly the box's proportions fit as they always have.
// Throws ConversionError "Invalid floating point operation" for 0 / 0 (an empty file),
// "Floating point division by zero" when a fitted side rounds to 0, "Range check error"
// when a fitted side is out of range.
BoxFit fitToBox(int wi, int hi, int wb, int hb);

// libjpeg's size of a side decoded at 1/scaleDenom: the side divided, rounded up.
int scaledSide(int side, int scaleDenom);

// The coarsest reduction (1/8 to 1/1) of a width x height picture that still covers
// wantedWidth x wantedHeight, so that a preview's own shrink averages real pixels and never
// enlarges.
int coveringScale(int width, int height, int wantedWidth, int wantedHeight);

}  // namespace druvenke
