// Shrinking a picture by averaging: each result pixel is the mean of the source area it
// covers, so fine detail blends instead of breaking up as it does when pixels are dropped.
#pragma once

#include "conversion/base/rgb_picture.h"

namespace druvenke {

// source reduced to width x height (each at least 1 and at most source's own side), every
// result pixel the area-weighted mean of the source pixels under it. Never throws but
// std::bad_alloc.
RgbPicture shrinkByArea(const RgbPicture& source, int width, int height);

}  // namespace druvenke
