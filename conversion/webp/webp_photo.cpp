/*
 * Reads WebP photos with libwebp. openHeaders parses the bytes with a partial demuxer, and
 * headerOf turns the canvas, EXIF orientation, ICC profile and first frame into a
 * WholePicturePhoto header. The demuxer then moves into a WebpPhoto, whose decodeWhole decodes
 * only the first frame's bitstream, straight into a canvas-sized buffer. Failures become
 * ConversionErrors naming the format, except libwebp's out-of-memory status, which becomes
 * std::bad_alloc.
 */
#include "conversion/webp/webp_photo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <webp/decode.h>
#include <webp/demux.h>

#include "conversion/messages/error_texts.h"
#include "conversion/reading/exif_orientation.h"
#include "conversion/reading/missing_rows.h"
#include "conversion/reading/whole_picture_photo.h"
#include "conversion/webp/webp_signature.h"

namespace druvenke {
namespace {

constexpr const char* kFormat = "WebP";

struct DemuxDelete {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using Demux = std::unique_ptr<WebPDemuxer, DemuxDelete>;

struct DecoderDelete {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};
using Decoder = std::unique_ptr<WebPIDecoder, DecoderDelete>;

// libwebp gives status codes; these are our words for them.
std::string reasonOf(VP8StatusCode status)
{
    // Out of memory is rethrown, not worded. SUSPENDED counts as cut short: decodeFrame hands over
    // the whole fragment at once, so a decoder still waiting for more means the fragment ended
    // early.
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        throw std::bad_alloc();
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return text::kUnsupportedFeature;
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:
        return text::kCutShort;
    default:
        return text::kBitstreamError;
    }
}

[[noreturn]] void fail(const std::string& reason)
{
    throw ConversionError(formatErrorText(kFormat, reason));
}

// The first frame: the picture of a still image, an animation's opening one.
struct FirstFrame {
    // Zeroed, so the destructor releases a defined iterator even when WebPDemuxGetFrame fails.
    WebPIterator iterator{};
    FirstFrame() = default;
    FirstFrame(const FirstFrame&) = delete;
    FirstFrame& operator=(const FirstFrame&) = delete;
    ~FirstFrame() { WebPDemuxReleaseIterator(&iterator); }
};

// Whether the frame fills its canvas; where it does not, the canvas is transparent, and so
// white.
bool coversCanvas(const WebPIterator& frame, int width, int height)
{
    // Only a frame at 0,0 with the canvas's own size covers it; a 60 x 40 frame at 20,20 on a 100
    // x 80 canvas does not.
    return frame.x_offset == 0 && frame.y_offset == 0 && frame.width == width &&
           frame.height == height;
}

// A metadata chunk's bytes, or none.
WebPData chunkOf(WebPDemuxer* demux, const char* fourcc)
{
    WebPChunkIterator chunk{};
    WebPData data{nullptr, 0};
    // Chunk numbers start at 1, so only the first chunk of that fourcc is taken; with none, data
    // keeps size 0.
    if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk))
        data = chunk.chunk;  // points into the file's bytes, which outlive the iterator
    WebPDemuxReleaseChunkIterator(&chunk);
    return data;
}

Demux demuxOf(const std::uint8_t* data, std::size_t size)
{
    const WebPData bytes{data, size};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    // A partial demuxer accepts bytes that end after the headers, so a file cut inside its frame
    // still opens here and is reported as damaged when decoded. Bytes ending inside the headers
    // are cut short; a null demuxer otherwise means the bytes are not WebP.
    Demux demux(WebPDemuxPartial(&bytes, &state));
    if (!demux || state == WEBP_DEMUX_PARSING_HEADER)
        fail(state == WEBP_DEMUX_PARSING_HEADER ? text::kCutShort : text::kNotWebp);
    return demux;
}

WholePicturePhoto::Header headerOf(WebPDemuxer* demux)
{
    FirstFrame frame;
    if (!WebPDemuxGetFrame(demux, 1, &frame.iterator))
        fail(text::kCutShort);
    const bool animated = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT) > 1;
    WholePicturePhoto::Header header;
    const WebPData exif = chunkOf(demux, "EXIF");
    header.geometry = {static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)),
                       static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT)),
                       exif.size > 0 ? exifOrientationOfChunk(exif.bytes, exif.size) : 1};
    const bool partial =
        !coversCanvas(frame.iterator, header.geometry.width, header.geometry.height);
    // Four channels wherever transparency may show: an animation, a frame short of its canvas, or
    // a frame with alpha. An opaque still frame that covers its canvas gets 3.
    header.channels = animated || partial || frame.iterator.has_alpha ? 4 : 3;
    // A lossless picture is decoded through a whole picture of 32-bit pixels of its own.
    header.libraryBytes =
        static_cast<std::size_t>(header.geometry.width) * header.geometry.height * 4;
    const WebPData profile = chunkOf(demux, "ICCP");
    header.toSrgb = srgbConversionOrWarning(profile.bytes, profile.size, PhotoColours::Rgb,
                                            header.colourWarning);
    return header;
}

// Keeps the demuxer from opening, so decoding reuses its parse. The demuxer reads the caller's
// bytes, which must outlive the photo.
class WebpPhoto final : public WholePicturePhoto {
public:
    WebpPhoto(std::size_t size, Demux demux, Header header)
        : WholePicturePhoto(kFormat, size, std::move(header)), demux_(std::move(demux))
    {
    }

protected:
    SamplePicture decodeWhole(ByteBuffer& samples, std::string* damaged) override
    {
        SamplePicture picture = interleavedLayout();
        samples.resize(picture.bytes());
        picture.data = samples.data();
        FirstFrame frame;
        if (!WebPDemuxGetFrame(demux_.get(), 1, &frame.iterator))
            fail(text::kCutShort);
        // Zero is transparent black. A covering frame skips the fill, since decoding and
        // fillMissingRows together write every row.
        const bool wholeCanvas = coversCanvas(frame.iterator, picture.width, picture.height);
        // An animation's canvas is transparent where its first frame does not reach, and so
        // white.
        if (!wholeCanvas)
            std::fill(samples.data(), samples.data() + picture.bytes(), 0);
        const int rows = decodeFrame(frame.iterator, samples.data(), picture, damaged);
        if (rows == 0)
            fail(text::kCutShort);
        // Missing rows are filled only under a covering frame; on a partial canvas they stay
        // transparent. With 24 rows and 10 decoded, 14 are filled, starting at stride * 10.
        if (wholeCanvas && rows < picture.height)
            fillMissingRows(picture, samples.data() + picture.stride * rows, picture.height - rows);
        return picture;
    }

private:
    // Decodes the frame into its place on the canvas; returns the rows decoded.
    static int decodeFrame(const WebPIterator& frame, std::uint8_t* canvas,
                           const SamplePicture& picture, std::string* damaged)
    {
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config))
            fail(text::kLibraryMismatch);
        WebPRGBABuffer& rgba = config.output.u.RGBA;
        config.output.colorspace = picture.hasAlpha() ? MODE_RGBA : MODE_RGB;
        config.output.is_external_memory = 1;
        rgba.stride = static_cast<int>(picture.stride);
        // On a 40-pixel RGBA canvas, stride 160, a frame at 8,4 starts at 160 * 4 + 4 * 8 = 672.
        rgba.rgba =
            canvas + picture.stride * frame.y_offset + picture.bytesPerPixel() * frame.x_offset;
        // The last row counts only its own pixels, so a frame reaching the bottom-right corner
        // claims nothing past the canvas: 40 x 24 RGB gives 120 * 23 + 3 * 40 = 2880, the whole
        // buffer.
        rgba.size = picture.stride * (frame.height - 1) + picture.bytesPerPixel() * frame.width;
        const Decoder decoder(WebPIDecode(nullptr, 0, &config));
        if (!decoder)
            throw std::bad_alloc();
        const VP8StatusCode status =
            WebPIUpdate(decoder.get(), frame.fragment.bytes, frame.fragment.size);
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED)
            fail(reasonOf(status));
        int rows = 0;
        // The rows written so far; on OK the frame's full height is returned instead.
        WebPIDecGetRGB(decoder.get(), &rows, nullptr, nullptr, nullptr);
        if (status == VP8_STATUS_SUSPENDED && damaged != nullptr)
            *damaged = damagedDataText(kFormat, reasonOf(status));
        return status == VP8_STATUS_OK ? frame.height : rows;
    }

    Demux demux_;
};

class WebpFormat final : public PhotoFormat {
public:
    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return webpSignature(data, size);
    }
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        Demux demux = demuxOf(data, size);
        WholePicturePhoto::Header header = headerOf(demux.get());
        return std::make_unique<WebpPhoto>(size, std::move(demux), std::move(header));
    }
};

}  // namespace

const PhotoFormat& webpFormat()
{
    // Built on the first call; it holds no state, so all callers share it.
    static const WebpFormat format;
    return format;
}

}  // namespace druvenke
