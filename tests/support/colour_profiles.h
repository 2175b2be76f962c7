// ICC profiles made with lcms2 for the tests, and pictures put into them: what a phone, a
// camera or a print shop would have stored for a picture that looks a given way in sRGB.
#pragma once

#include <cstdint>
#include <vector>

#include "conversion/base/rgb_picture.h"

namespace druvenke::test {

using ProfileBytes = std::vector<std::uint8_t>;

// lcms2's own sRGB profile.
ProfileBytes srgbProfile();
// sRGB as another maker ships it: a 1024-entry table for each curve, colorants rounded to
// four places, another description.
ProfileBytes srgbLookalikeProfile();
ProfileBytes displayP3Profile();
ProfileBytes adobeRgbProfile();
// sRGB's primaries with the gamma of 1.8 that old desktop profiles have.
ProfileBytes gamma18Profile();
// sRGB with the red and green colorants swapped: any mistake in applying it shows at once.
ProfileBytes swappedRedGreenProfile();
// A grey profile of gamma 1.8.
ProfileBytes greyGamma18Profile();
// A grey profile with sRGB's tone curve.
ProfileBytes greySrgbCurveProfile();
// A CMYK profile whose inks make sRGB colours with cyan and magenta's roles swapped: red
// light is (1 - magenta)(1 - black), green (1 - cyan)(1 - black), blue (1 - yellow)(1 - black).
ProfileBytes swappedInksCmykProfile();

// The numbers that make picture (taken as sRGB) look the same in an RGB profile.
RgbPicture inProfile(const RgbPicture& picture, const ProfileBytes& profile);
// The same for a grey picture (read from the green channel) in a grey profile; all three
// channels of the result hold the grey level.
RgbPicture greyInProfile(const RgbPicture& picture, const ProfileBytes& profile);

// picture with its red and green channels swapped.
RgbPicture swappedRedGreen(const RgbPicture& picture);

// The mean over all channels of all pixels of the absolute difference; same-size pictures.
double meanDifference(const RgbPicture& a, const RgbPicture& b);

}  // namespace druvenke::test
