// What every preview is made of: the picture a preview shows and the size it fits to. The
// shrink and turn that bring a reader's decoded picture there are in fitted_upright.h.
#pragma once

#include "conversion/base/photo_geometry.h"
#include "conversion/base/rgb_picture.h"

namespace druvenke {

struct PhotoPreview {
    RgbPicture picture;  // upright, within the box, never larger than the photo
    int width = 0;       // the photo's own size, upright
    int height = 0;
};

struct PreviewSize {
    int width = 0;
    int height = 0;
};

// The largest size of a width x height picture (both at least 1) that fits box x box with its
// proportions kept, but never above the picture's own size; no side rounds below 1.
PreviewSize previewFit(int width, int height, int box);

// A preview of a photo of this geometry, its own upright size filled in, its picture not yet.
PhotoPreview previewOf(const PhotoGeometry& stored);

// The size of the preview in box, as the photo is stored (before its turn).
PreviewSize storedPreviewSize(const PhotoGeometry& stored, int box);

}  // namespace druvenke
