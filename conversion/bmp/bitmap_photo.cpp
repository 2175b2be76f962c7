#include "conversion/bmp/bitmap_photo.h"

#include <string>
#include <utility>

#include "conversion/bmp/bitmap_pre_conversion.h"
#include "conversion/bmp/bitmap_reader.h"
#include "conversion/colour/colour_profile.h"

namespace druvenke {
namespace {

class BitmapPhoto final : public PreConvertedPhoto {
public:
    BitmapPhoto(std::uint8_t* data, std::size_t size) : data_(data), size_(size), file_(data, size)
    {
    }

    PhotoGeometry geometry() const override
    {
        const BitmapSize size = file_.size();
        return {size.width, size.height, 1};
    }

    void preConvert(int quality, ReaderMemory& memory, std::vector<std::string>* warnings) override
    {
        preConvertBitmap(file_, data_, quality, memory, warnings);
    }

    // Bitmaps are read whole, whatever the scale.
    std::size_t decodingBytes(int) const override { return preConversionMemory(file_, size_); }

    PhotoPreview preview(int box) override
    {
        PhotoPreview preview;
        RgbPicture bitmap = file_.picture();
        preview.width = bitmap.width;
        preview.height = bitmap.height;
        preview.picture =
            fittedUpright(std::move(bitmap), previewFit(preview.width, preview.height, box), 1);
        toSrgb(preview.picture);
        return preview;
    }

private:
    // A profile that cannot be used leaves the pixels as they are; a run names it instead.
    void toSrgb(RgbPicture& picture) const
    {
        const BitmapProfile profile = file_.profile();
        std::string ignored;
        if (!profile.outsideFile)
            srgbConversionOrWarning(profile.data, profile.size, PhotoColours::Rgb, ignored)
                .convertPicture(picture);
    }

    std::uint8_t* data_;
    std::size_t size_;
    BitmapFile file_;
};

class BitmapFormat final : public PhotoFormat {
public:
    // "BM" alone is too weak a sign: the info header's size must be one a bitmap has.
    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        if (size < 18 || data[0] != 'B' || data[1] != 'M')
            return false;
        const std::uint32_t header = le32(data + 14);
        return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
               header == 108 || header == 124;
    }
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        return std::make_unique<BitmapPhoto>(data, size);
    }
    // A bitmap's bytes are pixels as they are: a third of a JPEG byte's work, about.
    std::size_t workOf(std::size_t bytes) const override { return bytes / 3; }
};

}  // namespace

const PhotoFormat& bitmapFormat()
{
    static const BitmapFormat format;
    return format;
}

}  // namespace druvenke
