/*
 * Resizes an opened photo of any format onto a reused canvas, and counts the memory that takes.
 * resizeOnto fits the upright size into the box and reshapes the canvas. It then decodes rows at
 * the chosen scale denominator straight into a NearestStretch, and converts the canvas to sRGB
 * last. convertOnto first has a photo that pre-converts write an intermediate JPEG into
 * memory.intermediate, then resizes that JPEG instead.
 */
#include "conversion/scaling/photo_resize.h"

#include "conversion/scaling/nearest_stretch.h"

namespace druvenke {
namespace {

BoxFit fitOf(const OpenedPhoto& photo, BoxSize box)
{
    const PhotoGeometry stored = photo.geometry();
    return fitToBox(stored.uprightWidth(), stored.uprightHeight(), box.width, box.height);
}

std::size_t canvasBytes(int width, int height)
{
    // The width is widened to size_t before multiplying, so large sides do not overflow int: 40000
    // x 40000 x 3 is 4.8e9 bytes.
    return static_cast<std::size_t>(width) * height * 3;
}

}  // namespace

void resizeOnto(OpenedPhoto& photo, BoxSize box, RgbPicture& canvas, ReaderMemory* memory,
                const DecodingLimits& limits, std::vector<std::string>* warnings)
{
    const BoxFit fit = fitOf(photo, box);
    const PhotoGeometry stored = photo.geometry();
    // The canvas is reshaped before the stretch is built, because the stretch holds it by
    // reference and writes decoded rows into it.
    canvas.reshape(fit.width, fit.height, 255);
    // Decoding at 1/s leaves at most a reduction by 2 for the stretch; beyond 16 times the
    // box the whole picture is still stretched onto the canvas.
    NearestStretch stretch(scaledSide(stored.width, fit.scaleDenom),
                           scaledSide(stored.height, fit.scaleDenom), stored.orientation, canvas);
    photo.decodeRows(fit.scaleDenom, stretch, memory, limits, warnings);
    // Colour conversion runs on the finished canvas, so only the fitted pixels are converted and
    // not the larger decoded picture.
    photo.convertToSrgb(canvas);
}

void convertOnto(OpenedPhoto& photo, int intermediateQuality, BoxSize box, RgbPicture& canvas,
                 ReaderMemory& memory, std::vector<std::string>* warnings)
{
    if (!photo.preConverts()) {
        resizeOnto(photo, box, canvas, &memory, {}, warnings);
        return;
    }
    photo.preConvert(intermediateQuality, memory, warnings);
    EncodedJpeg& intermediate = memory.intermediate;
    const std::unique_ptr<OpenedPhoto> jpeg =
        preConversionFormat().open(intermediate.bytes.data(), intermediate.size());
    resizeOnto(*jpeg, box, canvas, &memory);
}

std::size_t conversionMemory(const OpenedPhoto& photo, BoxSize box)
{
    if (photo.preConverts())
        return photo.memory(1) + canvasBytes(box.width, box.height);
    const BoxFit fit = fitOf(photo, box);
    return photo.memory(fit.scaleDenom) + canvasBytes(fit.width, fit.height);
}

}  // namespace druvenke
