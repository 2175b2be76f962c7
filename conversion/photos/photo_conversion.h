// The fit of one photo into the box: decoded at the scale the fit chooses, straight onto the
// canvas by the nearest-neighbour stretch, turned upright, then converted to sRGB.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/base/rgb_picture.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/reading/photo_format.h"
#include "conversion/scaling/fit_to_box.h"

namespace druvenke {

// The JPEG quality of every result.
inline constexpr int kResultQuality = 90;

// Makes canvas (its memory reused) the largest size that fits box with the upright photo's
// proportions kept, and fills it from the photo. The decoded rows go straight onto it, so the
// decoded picture is never held whole. Warnings are added to
// *warnings when given (a profile ignored, damaged data). Throws ConversionError: the fit's
// texts ("Invalid floating point operation" for an empty file, "Floating point division by
// zero" when a fitted side rounds to 0) and the reader's.
void resizeOnto(RowDecodedPhoto& photo, BoxSize box, RgbPicture& canvas,
                ReaderMemory* memory = nullptr, const DecodingLimits& limits = {},
                std::vector<std::string>* warnings = nullptr);

// Fits photo into box on canvas as a run does. A photo that pre-converts is first
// pre-converted at intermediateQuality, and that JPEG is fitted instead (its own warnings
// are not the photo's): here, or behind the decoder wall for a photo decoded there. Throws as
// resizeOnto and the pre-conversion do.
void convertOnto(OpenedPhoto& photo, int intermediateQuality, BoxSize box, RgbPicture& canvas,
                 ReaderMemory& memory, std::vector<std::string>* warnings = nullptr);

// What converting photo into box holds at most: for a photo that pre-converts, its
// pre-conversion and a canvas of the whole box; else the decoding at the fit's scale and the
// fitted canvas. Throws as resizeOnto does for a photo that cannot be fitted.
std::size_t conversionMemory(OpenedPhoto& photo, BoxSize box);

// The photo as one decoded row by row, for a format known to be so (a JPEG). Throws
// std::bad_variant_access for a photo that pre-converts.
RowDecodedPhoto& rowDecoded(OpenedPhoto& photo);

}  // namespace druvenke
