// What a reader shows where a damaged photo's data ends: mid-grey and opaque, as libjpeg
// shows a JPEG cut short.
#pragma once

#include <cstdint>

#include "conversion/base/sample_picture.h"

namespace druvenke {

inline constexpr std::uint8_t kMissingGrey = 128;

// Fills count rows of picture's layout, from firstRow on (picture.stride apart), with the
// missing grey, its alpha opaque.
void fillMissingRows(const SamplePicture& picture, std::uint8_t* firstRow, int count);

}  // namespace druvenke
