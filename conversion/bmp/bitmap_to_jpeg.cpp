#include "conversion/bmp/bitmap_to_jpeg.h"

#include "conversion/bmp/bitmap_reader.h"
#include "conversion/colour/colour_profile.h"
#include "conversion/messages/error_texts.h"
#include "conversion/files/file_io.h"
#include "conversion/jpeg/jpeg_writer.h"

namespace druvenke {
namespace {

// Converts the rows to sRGB from the profile the bitmap embeds, where they are: in the file's
// bytes, which are ours, or in storage (where a cut-short bitmap's missing rows share one).
// Returns why a profile was ignored, else "".
std::string convertToSrgb(ByteBuffer& bytes, const PixelRows& rows, RgbPicture& storage)
{
    const BitmapProfile profile = readBitmapProfile(bytes.data(), bytes.size());
    if (profile.outsideFile)
        return colourProfileIgnoredText(text::kProfileOutsideFile);
    const bool inFile = rows.order == ChannelOrder::Bgr;
    std::string ignored;
    const SrgbConversion toSrgb =
        srgbConversionOrWarning(profile.data, profile.size,
                                inFile ? PhotoColours::Bgr : PhotoColours::Rgb, ignored);
    if (!toSrgb)
        return ignored;
    if (!inFile) {
        toSrgb.convertPicture(storage);
        return ignored;
    }
    for (const std::uint8_t* row : rows.rows)
        toSrgb.convertPixels(bytes.data() + (row - bytes.data()),
                             static_cast<std::size_t>(rows.width));
    return ignored;
}

// Checks everything and encodes the rows into workspace.intermediate.
void preConvert(ByteBuffer& bytes, const PreConversionSettings& settings,
                PhotoWorkspace& workspace, std::vector<std::string>* warnings)
{
    std::string cutShort;
    const PixelRows rows = readBitmapRows(bytes.data(), bytes.size(), workspace.bitmapPixels,
                                          kMemoryBudget, &cutShort);
    // The quality is taken after the bitmap is read, so a broken photo is reported as such
    // whatever the setting.
    const int quality = settings.sKompres();
    if (quality < 1 || quality > 100)
        throw ConversionError(text::kRangeCheck);
    // The bit-depth choice only says how an encoder object would decode a picture again;
    // writing never decodes, so the choice is read like the window's other values and the
    // file is the same for either.
    static_cast<void>(settings.cBit());
    const std::string ignored = convertToSrgb(bytes, rows, workspace.bitmapPixels);
    if (warnings != nullptr) {
        for (const std::string& warning : {ignored, cutShort}) {
            if (!warning.empty())
                warnings->push_back(warning);
        }
    }
    workspace.intermediate.bytes.resize(0);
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

void BitmapToJpeg(ByteBuffer& bitmap, const PreConversionSettings& settings,
                  PhotoWorkspace& workspace, std::vector<std::string>* warnings)
{
    preConvert(bitmap, settings, workspace, warnings);
}

std::size_t preConversionMemory(const ByteBuffer& bitmap)
{
    const BitmapSize size = readBitmapSize(bitmap.data(), bitmap.size());
    const std::size_t pixels = static_cast<std::size_t>(size.width) * size.height;
    return bitmap.size() + bitmapStorageBytes(bitmap.data(), bitmap.size()) + pixels * 3 / 2;
}

}  // namespace druvenke
