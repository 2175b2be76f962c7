/*
 * Shrinks a decoded picture to its preview size as stored, then turns or mirrors it upright with a
 * nearest-pixel stretch at that same size.
 */
#include "conversion/reading/fitted_upright.h"

#include <utility>

#include "conversion/base/photo_geometry.h"
#include "conversion/scaling/area_shrink.h"
#include "conversion/scaling/nearest_stretch.h"

namespace druvenke {

RgbPicture fittedUpright(RgbPicture picture, PreviewSize size, int orientation)
{
    // A picture already at the preview size is moved rather than averaged again.
    RgbPicture shrunk = picture.width == size.width && picture.height == size.height
                            ? std::move(picture)
                            : shrinkByArea(picture, size.width, size.height);
    const PhotoGeometry stored{size.width, size.height, orientation};
    // Orientation 1 and values outside 1 to 8 leave the picture as stored.
    if (orientation <= 1 || orientation > 8)
        return shrunk;
    // The upright size comes from the stored geometry, so the sides swap where the turn swaps
    // them.
    RgbPicture upright(stored.uprightWidth(), stored.uprightHeight());
    // At the same size the stretch samples every pixel exactly once: a pure turn or mirror.
    NearestStretch turn(size.width, size.height, orientation, upright);
    // Rows are fed top to bottom, and the stretch places each one into upright.
    for (int y = 0; y < shrunk.height; ++y)
        turn.takeRow(y, shrunk.row(y));
    return upright;
}

}  // namespace druvenke
