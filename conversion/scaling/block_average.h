// The reduction of a picture decoded whole to the scale the fit chose: what a JPEG gets from
// libjpeg's scaled decoding, other formats get by averaging, so that a photo and its JPEG twin
// come out alike.
#pragma once

#include "conversion/base/decoded_row_sink.h"
#include "conversion/base/sample_picture.h"
#include "conversion/colour/colour_profile.h"

namespace druvenke {

// Hands sink the picture reduced to ceil(width / scale) x ceil(height / scale): each pixel the
// average of a scale x scale block (blocks at the right and bottom edges over the pixels they
// have), its alpha first composited onto white, the canvas's colour. Samples of 16 bits
// become 8 bits after wideToSrgb converts them (an Rgb16 conversion), or rounded when it
// converts nothing. scale is 1 to 8.
void averageBlocks(const SamplePicture& picture, int scale, const SrgbConversion& wideToSrgb,
                   DecodedRowSink& sink);

}  // namespace druvenke
