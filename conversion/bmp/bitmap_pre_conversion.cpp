#include "conversion/bmp/bitmap_pre_conversion.h"

#include "conversion/colour/colour_profile.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// Converts the rows to sRGB from the profile the bitmap embeds, where they are: in the file's
// bytes, which are ours, or in storage (where a cut-short bitmap's missing rows share one).
// Returns why a profile was ignored, else "".
std::string convertToSrgb(const BitmapFile& file, std::uint8_t* data, const PixelRows& rows,
                          RgbPicture& storage)
{
    const BitmapProfile profile = file.profile();
    if (profile.outsideFile)
        return colourProfileIgnoredText(text::kProfileOutsideFile);
    const bool inFile = rows.order == ChannelOrder::Bgr;
    std::string ignored;
    const SrgbConversion toSrgb = srgbConversionOrWarning(
        profile.data, profile.size, inFile ? PhotoColours::Bgr : PhotoColours::Rgb, ignored);
    if (!toSrgb)
        return ignored;
    if (!inFile) {
        toSrgb.convertPicture(storage);
        return ignored;
    }
    for (const std::uint8_t* row : rows.rows)
        toSrgb.convertPixels(data + (row - data), static_cast<std::size_t>(rows.width));
    return ignored;
}

}  // namespace

void preConvertBitmap(const BitmapFile& file, std::uint8_t* data, int quality, ReaderMemory& memory,
                      std::vector<std::string>* warnings)
{
    std::string cutShort;
    const PixelRows rows = file.rows(memory.decoded, kMemoryBudget, &cutShort);
    // The quality is checked after the bitmap is read, so a broken photo is reported as such
    // whatever the setting.
    if (quality < 1 || quality > 100)
        throw ConversionError(text::kRangeCheck);
    const std::string ignored = convertToSrgb(file, data, rows, memory.decoded);
    if (warnings != nullptr) {
        for (const std::string& warning : {ignored, cutShort}) {
            if (!warning.empty())
                warnings->push_back(warning);
        }
    }
    memory.intermediate.bytes.resize(0);
    if (!rows.empty())
        encodeJpeg(rows, quality, memory.intermediate);
}

std::size_t preConversionMemory(const BitmapFile& file, std::size_t size)
{
    const BitmapSize picture = file.size();
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
    return size + file.storageBytes() + pixels * 3 / 2;
}

}  // namespace druvenke
