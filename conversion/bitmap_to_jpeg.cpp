#include "conversion/bitmap_to_jpeg.h"

#include "conversion/bitmap_reader.h"
#include "conversion/conversion_error.h"
#include "conversion/file_io.h"
#include "conversion/jpeg_writer.h"

namespace druvenke {
namespace {

// Checks everything and encodes the rows into workspace.intermediate.
void preConvert(const ByteBuffer& bytes, const PreConversionSettings& settings,
                PhotoWorkspace& workspace, std::string* warning)
{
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
    readWholeFile(source, workspace.source);
    preConvert(workspace.source, settings, workspace, nullptr);
    writeJpegFile(destination, workspace.intermediate);
}

void BitmapToJpeg(const ByteBuffer& bitmap, const PreConversionSettings& settings,
                  PhotoWorkspace& workspace, std::string* warning)
{
    preConvert(bitmap, settings, workspace, warning);
}

std::size_t preConversionMemory(const ByteBuffer& bitmap)
{
    const BitmapSize size = readBitmapSize(bitmap.data(), bitmap.size());
    const std::size_t pixels = static_cast<std::size_t>(size.width) * size.height;
    return bitmap.size() + bitmapStorageBytes(bitmap.data(), bitmap.size()) + pixels * 3 / 2;
}

}  // namespace druvenke
