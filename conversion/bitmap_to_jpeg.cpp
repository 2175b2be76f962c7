#include "conversion/bitmap_to_jpeg.h"

#include <functional>

#include "conversion/bitmap_reader.h"
#include "conversion/conversion_error.h"
#include "conversion/file_io.h"
#include "conversion/jpeg_writer.h"

namespace druvenke {
namespace {

// Reads and checks everything, then hands the rows and the quality to write.
void preConvert(const std::string& source, const PreConversionSettings& settings,
                PhotoWorkspace& workspace, const std::function<void(const PixelRows&, int)>& write)
{
    ByteBuffer& bytes = workspace.source;
    readWholeFile(source, bytes);
    const PixelRows rows = readBitmapRows(bytes.data(), bytes.size(), workspace.bitmapPixels);
    // The quality is taken after the bitmap is read, so a broken photo is reported as such
    // whatever the setting.
    const int quality = settings.sKompres();
    if (quality < 1 || quality > 100)
        throw ConversionError(text::kRangeCheck);
    // The bit-depth choice only says how an encoder object would decode a picture again;
    // writing never decodes, so the choice is read like the window's other values and the
    // file is the same for either.
    static_cast<void>(settings.cBit());
    write(rows, quality);
}

}  // namespace

void BitmapToJpeg(const std::string& source, const std::string& destination,
                  const PreConversionSettings& settings)
{
    PhotoWorkspace workspace;
    preConvert(source, settings, workspace, [&](const PixelRows& rows, int quality) {
        writeJpegFile(destination, rows, quality);
    });
}

void BitmapToJpeg(const std::string& source, PendingFile& file,
                  const PreConversionSettings& settings, PhotoWorkspace& workspace)
{
    preConvert(source, settings, workspace, [&](const PixelRows& rows, int quality) {
        writeJpegInto(file, rows, quality, workspace.intermediate);
    });
}

}  // namespace druvenke
