/*
 * Resizes one JPEG held in memory to fit a box, upright and in sRGB, and counts the memory that
 * takes. planResize reads the header once, skipping it for empty data, and fits the upright sides.
 * resizeMemory and resizeJpegOnto both start from that plan. resizeJpegOnto reshapes the canvas,
 * streams decoded rows at the chosen scale through a NearestStretch onto it, converts the canvas
 * to sRGB and then reports its warnings. The other entry points wrap it: one returns a fresh
 * canvas, one encodes at kResultQuality, and one reads and writes files.
 */
#include "conversion/scaling/resize_to_box.h"

#include "conversion/base/byte_buffer.h"
#include "conversion/files/file_io.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/scaling/nearest_stretch.h"

namespace druvenke {

namespace {

// Header and fit are kept together, so the memory count and the decode work from the same numbers.
struct ResizePlan {
    JpegHeader header;
    BoxFit fit;
};

ResizePlan planResize(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight)
{
    // An empty file has no header; its 0 x 0 size fails in the fit.
    JpegHeader header;
    if (size > 0)
        header = readJpegHeader(data, size);
    // Orientations 5 to 8 swap the axes. A 4000 x 3000 stored photo with orientation 6 is
    // therefore fitted as 3000 wide and 4000 tall.
    const bool turned = header.orientation >= 5;
    const BoxFit fit = FitToBox(turned ? header.height : header.width,
                                turned ? header.width : header.height, boxWidth, boxHeight);
    return {header, fit};
}

}  // namespace

std::size_t resizeMemory(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight)
{
    const ResizePlan plan = planResize(data, size, boxWidth, boxHeight);
    // Decoder memory at the chosen scale, plus the canvas at 3 bytes a pixel. The canvas is
    // counted at the fitted size, not the decoded one, because decoded rows go straight onto it.
    return decodingMemory(size, plan.header, plan.fit.scaleDenom) +
           static_cast<std::size_t>(plan.fit.width) * plan.fit.height * 3;
}

void resizeJpegOnto(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                    RgbPicture& canvas, const DecodingLimits& limits,
                    std::vector<std::string>* warnings, CoefficientMemory* coefficients)
{
    const ResizePlan plan = planResize(data, size, boxWidth, boxHeight);
    const JpegHeader& header = plan.header;
    const BoxFit& fit = plan.fit;
    canvas.reshape(fit.width, fit.height, 255);
    // Decoding at 1/s leaves at most a reduction by 2 for the stretch; beyond 16 times the
    // box the whole picture is still stretched onto the canvas.
    NearestStretch stretch(scaledSide(header.width, fit.scaleDenom),
                           scaledSide(header.height, fit.scaleDenom), header.orientation, canvas);
    // The damage text is collected locally, so it can be reported after the colour warning and
    // only when warnings is given.
    std::string damaged;
    decodeJpegRows(data, size, header, fit.scaleDenom, stretch, limits, &damaged,
                   coefficients);
    // Conversion waits until every row has been stretched onto the canvas, so only the fitted
    // pixels are converted.
    header.toSrgb.convertPicture(canvas);
    if (warnings != nullptr) {
        // The colour warning comes first, then the damage text. Empty texts are skipped, so a
        // sound photo with a usable profile adds nothing.
        for (const std::string& warning : {header.colourWarning, damaged}) {
            if (!warning.empty())
                warnings->push_back(warning);
        }
    }
}

RgbPicture ResizeJpegInMemory(const std::uint8_t* data, std::size_t size, int boxWidth,
                              int boxHeight, const DecodingLimits& limits,
                              std::vector<std::string>* warnings)
{
    RgbPicture canvas;
    resizeJpegOnto(data, size, boxWidth, boxHeight, canvas, limits, warnings);
    return canvas;
}

void resizeJpegToJpeg(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                      RgbPicture& canvas, EncodedJpeg& result,
                      std::vector<std::string>* warnings, CoefficientMemory* coefficients)
{
    resizeJpegOnto(data, size, boxWidth, boxHeight, canvas, {}, warnings, coefficients);
    // Encoding is reached only when resizeJpegOnto returned without throwing.
    encodeJpeg(rowsOf(canvas), kResultQuality, result);
}

void ResizeToBox(const std::string& source, const std::string& destination, int boxWidth,
                 int boxHeight, std::vector<std::string>* warnings)
{
    ByteBuffer photo;
    readWholeFile(source, photo);
    RgbPicture canvas;
    resizeJpegOnto(photo.data(), photo.size(), boxWidth, boxHeight, canvas, {}, warnings);
    // The file is written only after the resize, so a photo that fails to decode throws before
    // writeJpegFile is called.
    writeJpegFile(destination, canvas, kResultQuality);
}

}  // namespace druvenke
