/*
 * Fits one opened photo into a box. resizeOnto decodes rows at the fit's scale straight onto a
 * canvas through a NearestStretch. convertOnto sends a row-decoded photo there directly and any
 * other photo through its pre-converted JPEG. conversionMemory counts the bytes of whichever of
 * the two branches convertOnto takes.
 */
#include "conversion/photos/photo_conversion.h"

#include <variant>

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
    // Three bytes per RGB pixel; the cast before multiplying keeps the product in size_t, so 4000
    // x 3000 gives 36000000.
    return static_cast<std::size_t>(width) * height * 3;
}

}  // namespace

void resizeOnto(RowDecodedPhoto& photo, BoxSize box, RgbPicture& canvas, ReaderMemory* memory,
                const DecodingLimits& limits, std::vector<std::string>* warnings)
{
    const BoxFit fit = fitOf(photo, box);
    const PhotoGeometry stored = photo.geometry();
    canvas.reshape(fit.width, fit.height, 255);
    // Decoding at 1/s leaves at most a reduction by 2 for the stretch; beyond 16 times the
    // box the whole picture is still stretched onto the canvas.
    NearestStretch stretch(scaledSide(stored.width, fit.scaleDenom),
                           scaledSide(stored.height, fit.scaleDenom), stored.orientation, canvas);
    // The stretch is sized to the picture decoded at 1/scaleDenom, the size of the rows decodeRows
    // hands it.
    photo.decodeRows(fit.scaleDenom, stretch, memory, limits, warnings);
    // The colour conversion runs on the fitted canvas, after the turn, so only the kept pixels are
    // converted.
    photo.convertToSrgb(canvas);
}

void convertOnto(OpenedPhoto& photo, int intermediateQuality, BoxSize box, RgbPicture& canvas,
                 ReaderMemory& memory, std::vector<std::string>* warnings)
{
    const PhotoReading reading = photo.reading();
    if (RowDecodedPhoto* const* rows = std::get_if<RowDecodedPhoto*>(&reading)) {
        // A photo decoded behind the wall pre-converts there, if it must.
        DecodingLimits limits;
        limits.intermediateQuality = intermediateQuality;
        resizeOnto(**rows, box, canvas, &memory, limits, warnings);
        return;
    }
    const std::unique_ptr<OpenedPhoto> intermediate =
        std::get<PreConvertedPhoto*>(reading)->preConvert(intermediateQuality, memory, warnings);
    resizeOnto(rowDecoded(*intermediate), box, canvas, &memory);
}

std::size_t conversionMemory(OpenedPhoto& photo, BoxSize box)
{
    // A pre-converting photo is counted at full scale, with a canvas of the whole box, since its
    // intermediate's fit is not known yet.
    if (std::holds_alternative<PreConvertedPhoto*>(photo.reading()))
        return photo.decodingBytes(1) + canvasBytes(box.width, box.height);
    const BoxFit fit = fitOf(photo, box);
    return photo.decodingBytes(fit.scaleDenom) + canvasBytes(fit.width, fit.height);
}

RowDecodedPhoto& rowDecoded(OpenedPhoto& photo)
{
    return *std::get<RowDecodedPhoto*>(photo.reading());
}

}  // namespace druvenke
