// JPEG photos (.jpg, .jpeg) behind the photo format seam, read by libjpeg-turbo.
#pragma once

#include "conversion/reading/photo_format.h"

namespace druvenke {

const PhotoFormat& jpegFormat();

}  // namespace druvenke
