/*
 * Puts TIFF behind the photo format interface. TiffFormat recognises the signature and opens the
 * data once to read the layout, size, orientation and colour conversion into a header. It keeps
 * the layout and the CMYK inks in a TiffPhoto. TiffPhoto opens the data again for each decode. A
 * picture read as stored hands out rows on demand through TiffRows kept in the photo; any other is
 * decoded whole by libtiff's RGBA reader into samples.
 */
#include "conversion/tiff/tiff_photo.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "conversion/messages/error_texts.h"
#include "conversion/reading/whole_picture_photo.h"
#include "conversion/tiff/tiff_colour.h"
#include "conversion/tiff/tiff_layout.h"
#include "conversion/tiff/tiff_pieces.h"
#include "conversion/tiff/tiff_signature.h"
#include "conversion/tiff/tiff_source.h"

namespace druvenke {
namespace {

class TiffPhoto final : public WholePicturePhoto {
public:
    TiffPhoto(const std::uint8_t* data, std::size_t size, Header header, TiffLayout layout,
              SrgbConversion inks)
        : WholePicturePhoto(kTiffFormat, size, std::move(header)), source_(data, size),
          layout_(layout), inks_(std::move(inks))
    {
    }

protected:
    SamplePicture decodeWhole(ByteBuffer& samples, std::string* damaged) override
    {
        // rows_ holds the TIFF handle, so it is reset before tiff_ is replaced. The source's texts
        // are cleared so earlier messages are not taken as this decode's.
        rows_.reset();
        source_.error.clear();
        source_.warning.clear();
        source_.decoding = false;
        tiff_ = openTiff(source_);
        source_.decoding = true;
        SamplePicture picture = interleavedLayout();
        if (layout_.asStored) {
            // TiffRows reads the first band in its constructor and throws if that fails.
            // picture.rows then points into this photo, which must stay alive while rows are
            // copied.
            rows_.emplace(tiff_.get(), source_, layout_, inks_, picture, samples, damaged);
            picture.rows = &*rows_;
            return picture;
        }
        // The RGBA reader fills the whole interleaved picture, so samples is sized for all of it
        // and picture.data points into that buffer.
        samples.resize(picture.bytes());
        picture.data = samples.data();
        readTiffRgba(tiff_.get(), source_, picture, samples.data());
        // Only warnings become damage here; a failing RGBA read throws inside readTiffRgba.
        if (damaged != nullptr && !source_.warning.empty())
            *damaged = damagedDataText(kTiffFormat, source_.warning);
        return picture;
    }

private:
    TiffSource source_;
    TiffLayout layout_;
    SrgbConversion inks_;
    // While the rows are read.
    Tiff tiff_;
    // Engaged only for pictures read as stored, from decodeWhole until the next decode resets it.
    std::optional<TiffRows> rows_;
};

class TiffFormat final : public PhotoFormat {
public:
    // "II*\0" or "MM\0*", and BigTIFF's 43.
    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return tiffSignature(data, size);
    }

    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        TiffSource source(data, size);
        // The header pass uses its own handle, released when openHeaders returns. TiffPhoto keeps
        // only the data pointer and size, and reopens them when decoding.
        Tiff tiff = openTiff(source);
        const TiffLayout layout = readTiffLayout(tiff.get(), source);
        WholePicturePhoto::Header header;
        header.geometry = {static_cast<int>(layout.width), static_cast<int>(layout.height),
                           layout.orientation};
        header.wide = layout.wide();
        header.channels = layout.channels();
        header.libraryBytes = layout.libraryBytes;
        SrgbConversion inks;
        readTiffColours(tiff.get(), layout, header, inks);
        return std::make_unique<TiffPhoto>(data, size, std::move(header), layout, std::move(inks));
    }
};

}  // namespace

const PhotoFormat& tiffFormat()
{
    // One format object, without state, shared by every caller.
    static const TiffFormat format;
    return format;
}

}  // namespace druvenke
