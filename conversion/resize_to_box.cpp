#include "conversion/resize_to_box.h"

#include "conversion/file_io.h"
#include "conversion/fit_to_box.h"
#include "conversion/jpeg_decoder.h"
#include "conversion/jpeg_writer.h"
#include "conversion/nearest_stretch.h"

namespace druvenke {

RgbPicture ResizeJpegInMemory(const std::uint8_t* data, std::size_t size, int boxWidth,
                              int boxHeight, const DecodingLimits& limits, std::string* warning)
{
    // An empty file has no header; its 0 x 0 size fails in the fit.
    JpegHeader header;
    if (size > 0)
        header = readJpegHeader(data, size);
    const bool turned = header.orientation >= 5;
    const BoxFit fit = FitToBox(turned ? header.height : header.width,
                                turned ? header.width : header.height, boxWidth, boxHeight);
    RgbPicture canvas(fit.width, fit.height, 255);
    // Decoding at 1/s leaves at most a reduction by 2 for the stretch; beyond 16 times the
    // box the whole picture is still stretched onto the canvas.
    const RgbPicture decoded = decodeJpegScaled(data, size, header, fit.scaleDenom, limits,
                                                warning);
    stretchOnto(decoded, header.orientation, canvas);
    return canvas;
}

void ResizeToBox(const std::string& source, const std::string& destination, int boxWidth,
                 int boxHeight, std::string* warning)
{
    ResizeToBox(readWholeFile(source), destination, boxWidth, boxHeight, warning);
}

void ResizeToBox(const std::vector<std::uint8_t>& photo, const std::string& destination,
                 int boxWidth, int boxHeight, std::string* warning)
{
    const RgbPicture canvas =
        ResizeJpegInMemory(photo.data(), photo.size(), boxWidth, boxHeight, {}, warning);
    writeJpegFile(destination, canvas, kResultQuality);
}

}  // namespace druvenke
