#include "conversion/photos/photo_formats.h"

#include "conversion/bmp/bitmap_photo.h"
#include "conversion/heif/heif_photo.h"
#include "conversion/jpeg/jpeg_photo.h"
#include "conversion/png/png_photo.h"
#include "conversion/webp/webp_photo.h"

namespace druvenke {
namespace {

// The first is also the format of names with no listed extension.
const PhotoFormat* const kFormats[] = {&jpegFormat(), &bitmapFormat(), &heifFormat(),
                                       &pngFormat(),  &webpFormat()};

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

}  // namespace

const PhotoFormat& photoFormatFor(const std::string& name)
{
    const std::string extension = extensionOf(name);
    for (const PhotoFormat* format : kFormats) {
        for (const std::string& known : format->extensions()) {
            if (extension == known)
                return *format;
        }
    }
    return *kFormats[0];
}

const PhotoFormat& preConversionFormat()
{
    return jpegFormat();
}

std::string photoMask()
{
    std::string mask;
    for (const PhotoFormat* format : kFormats) {
        for (const std::string& extension : format->extensions())
            mask += (mask.empty() ? "*" : ";*") + extension;
    }
    return mask;
}

}  // namespace druvenke
