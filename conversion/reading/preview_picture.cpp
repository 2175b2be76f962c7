/*
 * Works out preview sizes and fills in a preview's upright size.
 */
#include "conversion/reading/preview_picture.h"

#include <algorithm>
#include <cmath>

namespace druvenke {

PreviewSize previewFit(int width, int height, int box)
{
    // Clamping the scale at 1 keeps small pictures at their size. For example, 4000 x 3000 in box
    // 400 gives 0.1, so 400 x 300.
    const double scale = std::min(1.0, static_cast<double>(box) / std::max(width, height));
    const auto side = [scale](int length) {
        // 10000 x 1 in box 100 would round its short side to 0, so it becomes 1.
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
    // The fit uses the upright sides, and the swap turns it back to stored sides because the
    // shrink runs before the turn.
    return stored.swapsSides() ? PreviewSize{upright.height, upright.width} : upright;
}

}  // namespace druvenke
