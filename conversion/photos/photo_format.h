// The seam between the run and the photo formats. Each format is one reader behind these two
// interfaces, listed once in photo_formats.cpp; the format of a photo is decided once, from its
// name's extension (photoFormatFor). Nothing outside the readers asks which format a photo is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "conversion/base/decoded_row_sink.h"
#include "conversion/base/decoding_limits.h"
#include "conversion/base/photo_geometry.h"
#include "conversion/base/rgb_picture.h"
#include "conversion/photos/photo_preview.h"
#include "conversion/photos/reader_memory.h"

namespace druvenke {

// One photo whose headers have been read, once. It refers to the bytes it was opened on,
// which must outlive it. Failures are ConversionError with the text the user sees.
class OpenedPhoto {
public:
    virtual ~OpenedPhoto() = default;

    // The stored size (0 x 0 for an empty file) and the turn that makes it upright.
    virtual PhotoGeometry geometry() const = 0;

    // Whether the photo is first re-encoded as a JPEG of its own size (preConvert), which is
    // then converted in its place.
    virtual bool preConverts() const { return false; }
    // Encodes the photo into memory.intermediate at quality (1 to 100; "Range check error"
    // otherwise), its colours in sRGB; may convert the photo's bytes in place. Warnings (a
    // profile ignored, data cut short) are added to *warnings when given.
    virtual void preConvert(int quality, ReaderMemory& memory,
                            std::vector<std::string>* warnings);

    // What converting the photo decoded at 1/scaleDenom holds besides the canvas: its bytes,
    // the decoder's buffers and what it decodes.
    virtual std::size_t memory(int scaleDenom) const = 0;
    // The two below are for formats that do not pre-convert.

    // Decodes the picture reduced to ceil(width / scaleDenom) x ceil(height / scaleDenom),
    // as stored (not yet upright), handing each row to sink as it comes. Memory, when given,
    // is reused. Damaged data that still decodes adds its warning to *warnings when given,
    // after that of a colour profile that is not used.
    virtual void decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory* memory,
                            const DecodingLimits& limits, std::vector<std::string>* warnings);
    // Converts pixels decoded by decodeRows (scaled, turned or not) to sRGB, as the photo's
    // colour profile says; does nothing for sRGB and untagged photos.
    virtual void convertToSrgb(RgbPicture& picture) const;

    // A picture of the photo fitted into box x box, upright and in sRGB (previewFit).
    virtual PhotoPreview preview(int box) = 0;
};

class PhotoFormat {
public:
    virtual ~PhotoFormat() = default;
    // The name extensions it is chosen by, with their dot, in upper case (".JPG").
    virtual std::vector<std::string> extensions() const = 0;
    // Reads the headers of the photo in data[0, size) (possibly empty). Throws the format's
    // texts for headers it rejects.
    virtual std::unique_ptr<OpenedPhoto> open(std::uint8_t* data, std::size_t size) const = 0;
    // The work of converting a file of bytes bytes, in the bytes of a JPEG of the same work:
    // the run's scheduling estimate, known before the file is read.
    virtual std::size_t workOf(std::size_t bytes) const { return bytes; }
};

// The format of the photo named name, decided by its extension (ASCII letters in any case).
// A name of no listed format is read as a JPEG, and fails as one when it is none.
const PhotoFormat& photoFormatFor(const std::string& name);

// The format of what OpenedPhoto::preConvert makes: JPEG.
const PhotoFormat& preConversionFormat();

// The photo list's name mask: "*" + each extension of each format, separated by ";", in the
// table's order ("*.JPG;*.JPEG;*.BMP").
std::string photoMask();

}  // namespace druvenke
