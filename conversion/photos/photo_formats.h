// The one table of photo formats: which format reads a photo, and the names the formats go by.
#pragma once

#include <string>

#include "conversion/reading/photo_format.h"

namespace druvenke {

// The format of the photo named name, decided by its extension (ASCII letters in any case).
// A name of no listed format is read as a JPEG, and fails as one when it is none.
const PhotoFormat& photoFormatFor(const std::string& name);

// The format of what OpenedPhoto::preConvert makes: JPEG.
const PhotoFormat& preConversionFormat();

// The photo list's name mask: "*" + each extension of each format, separated by ";", in the
// table's order ("*.JPG;*.JPEG;*.BMP").
std::string photoMask();

}  // namespace druvenke
