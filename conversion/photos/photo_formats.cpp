#include "conversion/photos/photo_formats.h"

#include <deque>

#include "conversion/bmp/bitmap_photo.h"
#include "conversion/heif/heif_photo.h"
#include "conversion/jpeg/jpeg_photo.h"
#include "conversion/jxl/jxl_photo.h"
#include "conversion/messages/sentence_list.h"
#include "conversion/png/png_photo.h"
#include "conversion/tiff/tiff_photo.h"
#include "conversion/wall/walled_format.h"
#include "conversion/webp/webp_photo.h"

namespace druvenke {
namespace {

struct FormatEntry {
    const PhotoFormat& (*format)();
    // Set for a format an outside library decodes: it is then decoded behind the decoder
    // wall (wall/), in the helper process, and named so in the wall's failure texts.
    const char* walledAs;
    std::vector<const char*> names;       // as people know them
    std::vector<const char*> extensions;  // with their dot, in upper case
    std::vector<const char*> mimeTypes;   // as shared-mime-info names them
};

// Our own readers, whose work is bounded by their own checks, decode in the process.
constexpr const char* kInProcess = nullptr;

// The one list of formats: the list's mask, both programs' help, the desktop file, the
// metainfo, the man pages and the bash completion are all made from it. The first is also the
// format of names with no listed extension.
const FormatEntry kFormats[] = {
    {jpegFormat, kInProcess, {"JPEG"}, {".JPG", ".JPEG", ".JFIF", ".JPE", ".JIF"}, {"image/jpeg"}},
    {bitmapFormat, kInProcess, {"BMP"}, {".BMP"}, {"image/bmp"}},
    {heifFormat,
     "HEIF",
     {"HEIC", "HEIF", "AVIF"},
     {".HEIC", ".HEIF", ".HIF", ".AVIF"},
     {"image/heic", "image/heif", "image/avif"}},
    {pngFormat, "PNG", {"PNG"}, {".PNG"}, {"image/png"}},
    {webpFormat, "WebP", {"WebP"}, {".WEBP"}, {"image/webp"}},
    {tiffFormat, "TIFF", {"TIFF"}, {".TIF", ".TIFF"}, {"image/tiff"}},
    {jxlFormat, "JPEG XL", {"JPEG XL"}, {".JXL"}, {"image/jxl"}},
};

// Each entry's format as a run, a preview and the tests use it: behind the wall where the
// entry says so.
const PhotoFormat& usedFormat(const FormatEntry& entry)
{
    static const std::deque<WalledFormat> walled = [] {
        std::deque<WalledFormat> formats;
        for (const FormatEntry& each : kFormats) {
            if (each.walledAs != kInProcess)
                formats.emplace_back(each.format(), each.extensions.front(), each.walledAs);
        }
        return formats;
    }();
    if (entry.walledAs == kInProcess)
        return entry.format();
    for (const WalledFormat& format : walled) {
        if (format.key() == entry.extensions.front())
            return format;
    }
    return entry.format();
}

// The extension from the last ".", ASCII upper-cased: a locale's upper-casing must not change
// which reader a name gets.
std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot);
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension;
}

template <typename Field>
std::vector<std::string> everyEntry(Field field)
{
    std::vector<std::string> all;
    for (const FormatEntry& entry : kFormats) {
        for (const char* value : entry.*field)
            all.emplace_back(value);
    }
    return all;
}

const FormatEntry& entryFor(const std::string& name)
{
    const std::string extension = extensionOf(name);
    for (const FormatEntry& entry : kFormats) {
        for (const char* known : entry.extensions) {
            if (extension == known)
                return entry;
        }
    }
    return kFormats[0];
}

// The format whose signature data[0, size) carries; null for none.
const PhotoFormat* signedFormat(const std::uint8_t* data, std::size_t size)
{
    for (const FormatEntry& entry : kFormats) {
        if (entry.format().ownsBytes(data, size))
            return &usedFormat(entry);
    }
    return nullptr;
}

}  // namespace

const PhotoFormat& photoFormatFor(const std::string& name)
{
    return usedFormat(entryFor(name));
}

const PhotoFormat& inProcessFormatFor(const std::string& name)
{
    return entryFor(name).format();
}

std::vector<wall::HelperFormat> walledFormats()
{
    std::vector<wall::HelperFormat> formats;
    for (const FormatEntry& entry : kFormats) {
        if (entry.walledAs != kInProcess)
            formats.push_back({entry.extensions.front(), &entry.format()});
    }
    return formats;
}

const PhotoFormat& photoFormatOf(const std::string& name, const std::uint8_t* data,
                                 std::size_t size)
{
    const PhotoFormat* format = signedFormat(data, size);
    return format != nullptr ? *format : photoFormatFor(name);
}

const PhotoFormat& formatOfFile(const std::string& name, const SourceFile& file, ByteBuffer& bytes)
{
    // Signatures lie at the start; only a HEIF's list of brands may reach further.
    constexpr std::size_t kSignatureBytes = 64 << 10;
    file.readStart(kSignatureBytes, bytes);
    if (signedFormat(bytes.data(), bytes.size()) == nullptr && bytes.size() < file.size())
        file.readWhole(bytes);
    return photoFormatOf(name, bytes.data(), bytes.size());
}

std::unique_ptr<OpenedPhoto> openPhoto(const std::string& name, std::uint8_t* data,
                                       std::size_t size)
{
    return photoFormatOf(name, data, size).open(data, size);
}

const PhotoFormat& preConversionFormat()
{
    return jpegFormat();
}

std::vector<std::string> photoFormatNames()
{
    return everyEntry(&FormatEntry::names);
}

std::vector<std::string> photoExtensions()
{
    return everyEntry(&FormatEntry::extensions);
}

std::vector<std::string> photoMimeTypes()
{
    return everyEntry(&FormatEntry::mimeTypes);
}

std::string photoMask()
{
    std::string mask;
    for (const std::string& extension : photoExtensions())
        mask += (mask.empty() ? "*" : ";*") + extension;
    return mask;
}

std::string photoFormatList(const std::string& lastJoin)
{
    return sentenceList(photoFormatNames(), lastJoin);
}

}  // namespace druvenke
