// The seam between the run and the photo formats. Each format is one reader behind these
// interfaces, listed once in photos/photo_formats.cpp, which decides the format of a photo
// once. Nothing outside the readers asks which format a photo is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "conversion/base/decoded_row_sink.h"
#include "conversion/base/decoding_limits.h"
#include "conversion/base/photo_geometry.h"
#include "conversion/base/rgb_picture.h"
#include "conversion/files/file_io.h"
#include "conversion/reading/preview_picture.h"
#include "conversion/reading/reader_memory.h"

namespace druvenke {

class RowDecodedPhoto;
class PreConvertedPhoto;

// How a photo's pixels come out: decoded row by row, or first re-encoded as a JPEG of its own
// size, which is then converted in its place. Each photo is exactly one of the two.
using PhotoReading = std::variant<RowDecodedPhoto*, PreConvertedPhoto*>;

// One photo whose headers have been read, once. It refers to the bytes it was opened on,
// which must outlive it. Failures are ConversionError with the text the user sees.
class OpenedPhoto {
public:
    virtual ~OpenedPhoto() = default;

    // The stored size (0 x 0 for an empty file) and the turn that makes it upright.
    virtual PhotoGeometry geometry() const = 0;

    // What converting the photo decoded at 1/scaleDenom holds besides the canvas: its bytes,
    // the decoder's buffers and what it decodes.
    virtual std::size_t decodingBytes(int scaleDenom) const = 0;

    // A picture of the photo fitted into box x box, upright and in sRGB (previewFit).
    virtual PhotoPreview preview(int box) = 0;

    virtual PhotoReading reading() = 0;
};

class RowDecodedPhoto : public OpenedPhoto {
public:
    // Decodes the picture reduced to ceil(width / scaleDenom) x ceil(height / scaleDenom),
    // as stored (not yet upright), handing each row to sink as it comes. Memory, when given,
    // is reused. Damaged data that still decodes adds its warning to *warnings when given,
    // after that of a colour profile that is not used.
    virtual void decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory* memory,
                            const DecodingLimits& limits, std::vector<std::string>* warnings) = 0;
    // Converts pixels decoded by decodeRows (scaled, turned or not) to sRGB, as the photo's
    // colour profile says; does nothing for sRGB and untagged photos.
    virtual void convertToSrgb(RgbPicture& picture) const = 0;
    // Whether convertToSrgb may change anything: a caller that would gather the rows only to
    // convert them can do without when it does not.
    virtual bool changesColours() const { return true; }

    PhotoReading reading() final { return this; }
};

class PreConvertedPhoto : public OpenedPhoto {
public:
    // Encodes the photo into memory.intermediate at quality (1 to 100; "Range check error"
    // otherwise), its colours in sRGB, and opens that as a photo decoded row by row, which
    // reads memory.intermediate and must not outlive it; may convert the photo's bytes in
    // place. Warnings (a profile ignored, data cut short) are added to *warnings when given.
    virtual std::unique_ptr<OpenedPhoto> preConvert(int quality, ReaderMemory& memory,
                                                    std::vector<std::string>* warnings) = 0;

    PhotoReading reading() final { return this; }
};

class PhotoFormat {
public:
    virtual ~PhotoFormat() = default;
    // Reads the headers of the photo in data[0, size). Throws the format's texts for headers
    // it rejects. An empty file has no header: it opens as a photo of 0 x 0, whose fit fails
    // ("Invalid floating point operation") as for any format.
    std::unique_ptr<OpenedPhoto> open(std::uint8_t* data, std::size_t size) const;
    // The same for the photo in file: read whole into bytes and opened there, so bytes must
    // outlive the photo; a format decoded in another process may hand it the file instead.
    // Throws SourceFile's texts too.
    virtual std::unique_ptr<OpenedPhoto> openFile(const SourceFile& file, ByteBuffer& bytes) const;
    // Whether data[0, size) starts as this format's files do (its signature), whatever the
    // file is named.
    virtual bool ownsBytes(const std::uint8_t* data, std::size_t size) const = 0;
    // The work of converting a file of bytes bytes, in the bytes of a JPEG of the same work:
    // the run's scheduling estimate, known before the file is read.
    virtual std::size_t workOf(std::size_t bytes) const { return bytes; }
    // What opening a file of bytes bytes holds before its headers are known: its bytes, and
    // for a format decoded behind the decoder wall what reading its headers may take there.
    virtual std::size_t openingBytes(std::size_t bytes) const { return bytes; }

private:
    // open() for data of at least one byte.
    virtual std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data,
                                                     std::size_t size) const = 0;
};

}  // namespace druvenke
