/*
 * Puts bitmaps behind the photo format seam: BitmapFormat recognises them by signature and opens a
 * BitmapPhoto, whose BitmapFile reads and checks the headers once, on construction. A run calls
 * preConvert, which encodes the bitmap as a JPEG into memory.intermediate and reopens those bytes
 * through the JPEG format. A preview instead decodes the whole picture, fits it to the box and
 * converts it to sRGB.
 */
#include "conversion/bmp/bitmap_photo.h"

#include <string>
#include <utility>

#include "conversion/bmp/bitmap_pre_conversion.h"
#include "conversion/bmp/bitmap_reader.h"
#include "conversion/bmp/bitmap_signature.h"
#include "conversion/colour/colour_profile.h"
#include "conversion/jpeg/jpeg_photo.h"
#include "conversion/reading/fitted_upright.h"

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

    std::unique_ptr<OpenedPhoto> preConvert(int quality, ReaderMemory& memory,
                                            std::vector<std::string>* warnings) override
    {
        // Throws for a broken bitmap or a quality outside 1..100 before anything is opened.
        preConvertBitmap(file_, data_, quality, memory, warnings);
        return jpegFormat().open(memory.intermediate.bytes.data(), memory.intermediate.size());
    }

    // Bitmaps are read whole, whatever the scale.
    std::size_t decodingBytes(int) const override { return preConversionMemory(file_, size_); }

    PhotoPreview preview(int box) override
    {
        PhotoPreview preview;
        RgbPicture bitmap = file_.picture();
        preview.width = bitmap.width;
        preview.height = bitmap.height;
        // The fit is taken from the full size, which the preview still reports as its width and
        // height.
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
        // The reason a profile is ignored is dropped; a preview only shows the pixels as stored.
        std::string ignored;
        if (!profile.outsideFile)
            srgbConversionOrWarning(profile.data, profile.size, PhotoColours::Rgb, ignored)
                .convertPicture(picture);
    }

    // Not const, since the pre-conversion converts rows to sRGB in place in these bytes.
    std::uint8_t* data_;
    std::size_t size_;
    BitmapFile file_;
};

class BitmapFormat final : public PhotoFormat {
public:
    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return bitmapSignature(data, size);
    }
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        return std::make_unique<BitmapPhoto>(data, size);
    }
};

}  // namespace

const PhotoFormat& bitmapFormat()
{
    // One shared format object, built on the first call.
    static const BitmapFormat format;
    return format;
}

}  // namespace druvenke
