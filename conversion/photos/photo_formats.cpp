#include "conversion/photos/photo_formats.h"

#include "conversion/bmp/bitmap_photo.h"
#include "conversion/heif/heif_photo.h"
#include "conversion/jpeg/jpeg_photo.h"
#include "conversion/jxl/jxl_photo.h"
#include "conversion/messages/sentence_list.h"
#include "conversion/png/png_photo.h"
#include "conversion/tiff/tiff_photo.h"
#include "conversion/webp/webp_photo.h"

namespace druvenke {
namespace {

struct FormatEntry {
    const PhotoFormat& (*format)();
    std::vector<const char*> names;       // as people know them
    std::vector<const char*> extensions;  // with their dot, in upper case
    std::vector<const char*> mimeTypes;   // as shared-mime-info names them
};

// The one list of formats: the list's mask, both programs' help, the desktop file, the
// metainfo, the man pages and the bash completion are all made from it. The first is also the
// format of names with no listed extension.
const FormatEntry kFormats[] = {
    {jpegFormat, {"JPEG"}, {".JPG", ".JPEG", ".JFIF", ".JPE", ".JIF"}, {"image/jpeg"}},
    {bitmapFormat, {"BMP"}, {".BMP"}, {"image/bmp"}},
    {heifFormat,
     {"HEIC", "HEIF", "AVIF"},
     {".HEIC", ".HEIF", ".HIF", ".AVIF"},
     {"image/heic", "image/heif", "image/avif"}},
    {pngFormat, {"PNG"}, {".PNG"}, {"image/png"}},
    {webpFormat, {"WebP"}, {".WEBP"}, {"image/webp"}},
    {tiffFormat, {"TIFF"}, {".TIF", ".TIFF"}, {"image/tiff"}},
    {jxlFormat, {"JPEG XL"}, {".JXL"}, {"image/jxl"}},
};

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

}  // namespace

const PhotoFormat& photoFormatFor(const std::string& name)
{
    const std::string extension = extensionOf(name);
    for (const FormatEntry& entry : kFormats) {
        for (const char* known : entry.extensions) {
            if (extension == known)
                return entry.format();
        }
    }
    return kFormats[0].format();
}

const PhotoFormat& photoFormatOf(const std::string& name, const std::uint8_t* data,
                                 std::size_t size)
{
    for (const FormatEntry& entry : kFormats) {
        if (entry.format().ownsBytes(data, size))
            return entry.format();
    }
    return photoFormatFor(name);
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
