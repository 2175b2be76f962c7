/*
 * Builds the JPEG writer's view of an RgbPicture as one pointer per row into its pixels, with no
 * copy; an empty picture gives empty rows.
 */
#include "conversion/base/pixel_rows.h"

namespace druvenke {

PixelRows rowsOf(const RgbPicture& picture)
{
    PixelRows rows;
    if (picture.empty())
        return rows;
    rows.width = picture.width;
    rows.height = picture.height;
    rows.rows.reserve(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows.rows.push_back(picture.row(y));
    return rows;
}

}  // namespace druvenke
