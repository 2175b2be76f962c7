#include "conversion/bitmap_to_jpeg.h"

#include "conversion/bitmap_reader.h"
#include "conversion/conversion_error.h"
#include "conversion/file_io.h"
#include "conversion/jpeg_writer.h"

namespace druvenke {
namespace {

// Reads and checks everything and encodes the rows into workspace.intermediate.
void preConvert(const std::string& source, const PreConversionSettings& settings,
                PhotoWorkspace& workspace, std::string* warning)
{
    ByteBuffer& bytes = workspace.source;
    readWholeFile(source, bytes);
    const PixelRows rows = readBitmapRows(bytes.data(), bytes.size(), workspace.bitmapPixels,
                                          kMemoryBudget, warning);
    // The quality is taken after the bitmap is read, so a broken photo is reported as such
    // whatever the setting.
    const int quality = settings.sKompres();
    if (quality < 1 || quality > 100)
        throw ConversionError(text::kRangeCheck);
    // The bit-depth choice only says how an encoder object would decode a picture again;
    // writing never decodes, so the choice is read like the window's other values and the
    // file is the same for either.
    static_cast<void>(settings.cBit());
    workspace.intermediate.size = 0;
    if (!rows.empty())
        encodeJpeg(rows, quality, workspace.intermediate);
}

}  // namespace

void BitmapToJpeg(const std::string& source, const std::string& destination,
                  const PreConversionSettings& settings)
{
    PhotoWorkspace workspace;
    preConvert(source, settings, workspace, nullptr);
    writeJpegFile(destination, workspace.intermediate);
}

void BitmapToJpeg(const std::string& source, const PreConversionSettings& settings,
                  PhotoWorkspace& workspace, std::string* warning)
{
    preConvert(source, settings, workspace, warning);
}

}  // namespace druvenke
