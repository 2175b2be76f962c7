#include "conversion/photos/photo_preview.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "conversion/scaling/area_shrink.h"
#include "conversion/bmp/bitmap_reader.h"
#include "conversion/base/byte_buffer.h"
#include "conversion/colour/colour_profile.h"
#include "conversion/messages/error_texts.h"
#include "conversion/files/file_io.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/jpeg/jpeg_decoder.h"
#include "conversion/scaling/nearest_stretch.h"
#include "conversion/files/path_forms.h"

namespace druvenke {
namespace {

// The coarsest of libjpeg's reductions (1/8 to 1/1) whose picture still covers width x height,
// so the final shrink averages real pixels and never enlarges.
int coveringScale(const JpegHeader& header, int width, int height)
{
    for (int denom = 8; denom > 1; denom /= 2) {
        if (scaledSide(header.width, denom) >= width && scaledSide(header.height, denom) >= height)
            return denom;
    }
    return 1;
}

// picture shrunk to the stored-orientation size, then turned upright.
RgbPicture fittedUpright(RgbPicture picture, PreviewSize stored, int orientation)
{
    RgbPicture shrunk = picture.width == stored.width && picture.height == stored.height
                            ? std::move(picture)
                            : shrinkByArea(picture, stored.width, stored.height);
    if (orientation <= 1 || orientation > 8)
        return shrunk;
    const bool turned = orientation >= 5;
    RgbPicture upright(turned ? stored.height : stored.width,
                       turned ? stored.width : stored.height);
    // At the same size the stretch samples every pixel exactly once: a pure turn or mirror.
    NearestStretch turn(stored.width, stored.height, orientation, upright);
    for (int y = 0; y < shrunk.height; ++y)
        turn.takeRow(y, shrunk.row(y));
    return upright;
}

PhotoPreview jpegPreview(const std::uint8_t* data, std::size_t size, int box)
{
    const JpegHeader header = readJpegHeader(data, size);
    const bool turned = header.orientation >= 5 && header.orientation <= 8;
    PhotoPreview preview;
    preview.width = turned ? header.height : header.width;
    preview.height = turned ? header.width : header.height;
    const PreviewSize upright = previewFit(preview.width, preview.height, box);
    const PreviewSize stored =
        turned ? PreviewSize{upright.height, upright.width} : upright;
    preview.picture = fittedUpright(
        decodeJpegScaled(data, size, header, coveringScale(header, stored.width, stored.height)),
        stored, header.orientation);
    // The decoder has already converted a CMYK photo's inks; RGB and grey pictures are
    // converted here, on the few preview pixels.
    header.toSrgb.convertPicture(preview.picture);
    return preview;
}

PhotoPreview bitmapPreview(const std::uint8_t* data, std::size_t size, int box)
{
    RgbPicture bitmap = readBitmap(data, size);
    PhotoPreview preview;
    preview.width = bitmap.width;
    preview.height = bitmap.height;
    preview.picture =
        fittedUpright(std::move(bitmap), previewFit(preview.width, preview.height, box), 1);
    // A profile that cannot be used shows the pixels as they are; a run names it instead.
    const BitmapProfile profile = readBitmapProfile(data, size);
    std::string ignored;
    if (!profile.outsideFile)
        srgbConversionOrWarning(profile.data, profile.size, PhotoColours::Rgb, ignored)
            .convertPicture(preview.picture);
    return preview;
}

}  // namespace

PreviewSize previewFit(int width, int height, int box)
{
    const double scale = std::min(1.0, static_cast<double>(box) / std::max(width, height));
    const auto side = [scale](int length) {
        return std::max(1, static_cast<int>(std::lround(length * scale)));
    };
    return {side(width), side(height)};
}

PhotoPreview previewPhoto(const std::uint8_t* data, std::size_t size, bool bitmap, int box)
{
    // A run fails on an empty photo of either kind in the fit of its 0 x 0 size.
    if (size == 0)
        throw ConversionError(text::kInvalidFloatOperation);
    return bitmap ? bitmapPreview(data, size, box) : jpegPreview(data, size, box);
}

PhotoPreview previewPhotoFile(const std::string& path, int box)
{
    ByteBuffer bytes;
    readWholeFile(path, bytes);
    return previewPhoto(bytes.data(), bytes.size(), isBitmapName(path), box);
}

}  // namespace druvenke
