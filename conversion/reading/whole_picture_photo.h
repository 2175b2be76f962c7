// The part common to the formats whose library decodes a picture whole (HEIF, PNG, WebP): the
// size and the bomb check from the header, the reduction by averaging to the fit's scale, the
// conversion to sRGB, and the preview. A format supplies the header and the decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/base/picture_bomb.h"
#include "conversion/base/sample_picture.h"
#include "conversion/colour/colour_profile.h"
#include "conversion/reading/photo_format.h"

namespace druvenke {

class WholePicturePhoto : public RowDecodedPhoto {
public:
    // What a format reads from its header.
    struct Header {
        PhotoGeometry geometry;  // as decodeWhole gives the picture, and the turn left to do
        int channels = 3;        // of the decoded samples: 3 or 4 (alpha)
        bool wide = false;       // 16-bit samples
        // The photo's colours: the conversion from its profile (colours Rgb for 8-bit
        // samples, Rgb16 for wide ones, Grey for a grey photo's 8-bit samples), and why a
        // profile it carries is not used, else "".
        SrgbConversion toSrgb;
        std::string colourWarning;
        // What the library holds while decoding besides the decoded picture.
        std::size_t libraryBytes = 0;
        // The pixels the library decodes to make the picture, where it merges more into it
        // than the picture's own (an animation's first frames, layers); 0: its own.
        std::uint64_t decodedPixels = 0;
    };

    PhotoGeometry geometry() const override { return header_.geometry; }
    std::size_t decodingBytes(int scaleDenom) const override;
    void decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory* memory,
                    const DecodingLimits& limits, std::vector<std::string>* warnings) override;
    void convertToSrgb(RgbPicture& picture) const override;
    bool changesColours() const override;
    PhotoPreview preview(int box) override;

protected:
    // format: "HEIF", "PNG", "WebP", for the texts. Throws "<format> data too short for the
    // picture it declares" for a header whose picture, or what the library decodes to make it,
    // is out of all proportion to the file's size, as a decompression bomb's is.
    WholePicturePhoto(const char* format, std::size_t fileSize, Header header);

    // The whole picture as stored (before geometry's turn), valid until the next call or
    // until this goes. samples is memory the reader may decode into. Data that decodes only
    // in part gives its picture (mid-grey where data is missing) and sets *damaged (when
    // given) to why; a picture whose rows are made as they are read may set it until its
    // last row is made. Throws the format's error text when nothing decodes.
    virtual SamplePicture decodeWhole(ByteBuffer& samples, std::string* damaged) = 0;
    // A picture of the photo that covers width x height, for a preview: a format may have a
    // smaller one than the whole (an embedded thumbnail).
    virtual SamplePicture decodeCovering(int width, int height, ByteBuffer& samples);

    const Header& header() const { return header_; }
    // The header's picture as interleaved samples, of 16 bits when wide, its data not set.
    SamplePicture interleavedLayout() const;

private:
    const char* format_;
    std::size_t fileSize_;
    Header header_;
};

}  // namespace druvenke
