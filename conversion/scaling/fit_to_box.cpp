/*
 * Computes a photo's fitted size in the result box and the libjpeg reduction to decode it at.
 * Arithmetic failures are raised as the ConversionError texts the user sees.
 */
#include "conversion/scaling/fit_to_box.h"

#include <climits>
#include <cmath>

#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// Division with the floating-point failures raised as the user sees them.
long double divide(long double a, long double b)
{
    // A zero divisor raises "invalid operation" for 0 / 0 and "division by zero" otherwise.
    if (b == 0)
        throw ConversionError(a == 0 ? text::kInvalidFloatOperation : text::kFloatDivisionByZero);
    return a / b;
}

// Nearest integer, ties to the even one (0.5 gives 0, 1.5 gives 2).
int roundSide(long double x)
{
    const long double r = std::nearbyintl(x);
    // The negated test also rejects NaN.
    if (!(r >= 0 && r <= INT_MAX))
        throw ConversionError(text::kRangeCheck);
    return static_cast<int>(r);
}

// This is the largest power of two up to 8 that does not exceed the whole ratio: 5 gives 4, 1
// gives 1.
int scaleFor(int wholeRatio)
{
    if (wholeRatio >= 8)
        return 8;
    if (wholeRatio >= 4)
        return 4;
    if (wholeRatio >= 2)
        return 2;
    return 1;
}

}  // namespace

BoxFit fitToBox(int wi, int hi, int wb, int hb)
{
    const float ai = static_cast<float>(divide(wi, hi));
    const float ab = static_cast<float>(divide(wb, hb));
    BoxFit fit;
    // For example, a 3000 x 4000 photo in 640 x 480 has ai 0.75, below ab 1.333. So the width is
    // round(480 * 0.75) = 360 and the height 480.
    if (ai > ab) {
        fit.width = wb;
        fit.height = roundSide(divide(wb, static_cast<long double>(ai)));
    } else {
        fit.width = roundSide(static_cast<long double>(hb) * ai);
        fit.height = hb;
    }
    // A fitted side that rounded to 0 throws here as a division by zero.
    const long double rw = divide(wi, fit.width);
    const long double rh = divide(hi, fit.height);
    // Continuing the example, 3000 / 360 and 4000 / 480 both give 8.33, so wholeRatio is 8 and
    // scaleDenom is 8.
    fit.ratio = rw < rh ? rw : rh;
    if (!(fit.ratio >= 0 && fit.ratio < INT_MAX))
        throw ConversionError(text::kRangeCheck);
    fit.wholeRatio = static_cast<int>(fit.ratio);
    fit.scaleDenom = scaleFor(fit.wholeRatio);
    return fit;
}

int scaledSide(int side, int scaleDenom)
{
    // This is a ceiling division: 1001 at 1/8 gives 126.
    return (side + scaleDenom - 1) / scaleDenom;
}

int coveringScale(int width, int height, int wantedWidth, int wantedHeight)
{
    // Tries 8, then 4, then 2, so the first scale that covers is the coarsest one.
    for (int scale = 8; scale > 1; scale /= 2) {
        if (scaledSide(width, scale) >= wantedWidth && scaledSide(height, scale) >= wantedHeight)
            return scale;
    }
    return 1;
}

}  // namespace druvenke
