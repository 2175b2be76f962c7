#include "conversion/reading/preview_picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "conversion/scaling/area_shrink.h"
#include "conversion/scaling/nearest_stretch.h"

namespace druvenke {

PreviewSize previewFit(int width, int height, int box)
{
    const double scale = std::min(1.0, static_cast<double>(box) / std::max(width, height));
    const auto side = [scale](int length) {
        return std::max(1, static_cast<int>(std::lround(length * scale)));
    };
    return {side(width), side(height)};
}

PhotoPreview previewOf(const PhotoGeometry& stored)
{
    PhotoPreview preview;
    preview.width = stored.uprightWidth();
    preview.height = stored.uprightHeight();
    return preview;
}

PreviewSize storedPreviewSize(const PhotoGeometry& stored, int box)
{
    const PreviewSize upright = previewFit(stored.uprightWidth(), stored.uprightHeight(), box);
    return stored.swapsSides() ? PreviewSize{upright.height, upright.width} : upright;
}

RgbPicture fittedUpright(RgbPicture picture, PreviewSize size, int orientation)
{
    RgbPicture shrunk = picture.width == size.width && picture.height == size.height
                            ? std::move(picture)
                            : shrinkByArea(picture, size.width, size.height);
    const PhotoGeometry stored{size.width, size.height, orientation};
    if (orientation <= 1 || orientation > 8)
        return shrunk;
    RgbPicture upright(stored.uprightWidth(), stored.uprightHeight());
    // At the same size the stretch samples every pixel exactly once: a pure turn or mirror.
    NearestStretch turn(size.width, size.height, orientation, upright);
    for (int y = 0; y < shrunk.height; ++y)
        turn.takeRow(y, shrunk.row(y));
    return upright;
}

}  // namespace druvenke
