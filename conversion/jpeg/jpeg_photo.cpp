/*
 * Opens a JPEG held in memory as a photo: the constructor reads the header once, which throws if
 * it is damaged, and every later call (geometry, memory estimate, row decoding, preview) works
 * from that header and the same bytes. JpegFormat recognises JPEG data by its signature and opens
 * it. jpegFormat hands out one shared instance.
 */
#include "conversion/jpeg/jpeg_photo.h"

#include <string>

#include "conversion/jpeg/jpeg_decoder.h"
#include "conversion/jpeg/jpeg_signature.h"
#include "conversion/reading/fitted_upright.h"
#include "conversion/scaling/fit_to_box.h"

namespace druvenke {
namespace {

void addWarning(std::vector<std::string>* warnings, const std::string& warning)
{
    // An empty text means nothing to report, so it adds no entry.
    if (warnings != nullptr && !warning.empty())
        warnings->push_back(warning);
}

class JpegPhoto final : public RowDecodedPhoto {
public:
    JpegPhoto(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(size), header_(readJpegHeader(data, size))
    {
    }

    PhotoGeometry geometry() const override
    {
        return {header_.width, header_.height, header_.orientation};
    }

    std::size_t decodingBytes(int scaleDenom) const override
    {
        return decodingMemory(size_, header_, scaleDenom);
    }

    void decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory* memory,
                    const DecodingLimits& limits, std::vector<std::string>* warnings) override
    {
        std::string damaged;
        // Without reader memory, libjpeg allocates the coefficient buffer itself instead of
        // reusing kept memory.
        decodeJpegRows(data_, size_, header_, scaleDenom, sink, limits, &damaged,
                       memory != nullptr ? &memory->coefficients : nullptr);
        // The profile warning comes before the damaged-data warning.
        addWarning(warnings, header_.colourWarning);
        addWarning(warnings, damaged);
    }

    // The decoder has already converted a CMYK photo's inks; RGB and grey pictures are
    // converted here, once they are as small as they will get.
    void convertToSrgb(RgbPicture& picture) const override
    {
        header_.toSrgb.convertPicture(picture);
    }
    bool changesColours() const override { return static_cast<bool>(header_.toSrgb); }

    PhotoPreview preview(int box) override
    {
        const PhotoGeometry stored = geometry();
        PhotoPreview preview = previewOf(stored);
        const PreviewSize size = storedPreviewSize(stored, box);
        // The scale covers the box from the stored width and height; fittedUpright then fits the
        // picture to the box and turns it by the EXIF orientation.
        preview.picture = fittedUpright(
            decodeJpegScaled(data_, size_, header_,
                             coveringScale(header_.width, header_.height, size.width, size.height)),
            size, header_.orientation);
        // The colour conversion comes last, on the smallest picture.
        convertToSrgb(preview.picture);
        return preview;
    }

private:
    // Not owned: the bytes must outlive the photo, which reads them again at each decode.
    const std::uint8_t* data_;
    std::size_t size_;
    JpegHeader header_;
};

class JpegFormat final : public PhotoFormat {
public:
    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return jpegSignature(data, size);
    }
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        return std::make_unique<JpegPhoto>(data, size);
    }
};

}  // namespace

const PhotoFormat& jpegFormat()
{
    static const JpegFormat format;
    return format;
}

}  // namespace druvenke
