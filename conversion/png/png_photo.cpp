#include "conversion/png/png_photo.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <spng.h>

#include "conversion/colour/nclx_profile.h"
#include "conversion/messages/error_texts.h"
#include "conversion/png/png_chunks.h"
#include "conversion/png/png_signature.h"
#include "conversion/reading/exif_orientation.h"
#include "conversion/reading/missing_rows.h"
#include "conversion/reading/whole_picture_photo.h"

namespace druvenke {
namespace {

constexpr const char* kFormat = "PNG";
// As for bitmaps: no side beyond what any photo has.
constexpr std::uint32_t kMaxSide = 65500;
// Ancillary chunks are a few KB; a profile is at most a few MB. libspng allocates a chunk's
// declared length before reading it, so these bound what a few bytes can make it take. Pixel
// data is not limited here: its work is bounded by the picture's size, which the bomb check
// bounds.
constexpr std::size_t kChunkLimit = std::size_t{16} << 20;
constexpr std::size_t kChunkCacheLimit = std::size_t{32} << 20;
static_assert(kChunkLimit <= kChunkCacheLimit, "libspng refuses a chunk limit above the cache's");

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

[[noreturn]] void fail(int code)
{
    throw ConversionError(formatErrorText(kFormat, spng_strerror(code)));
}

// cutPixelData: the file ends inside its pixel data, whose last chunk has no CRC left.
Context contextFor(const std::uint8_t* data, std::size_t size, bool cutPixelData)
{
    Context context(spng_ctx_new(0));
    if (!context)
        throw std::bad_alloc();
    // libspng only reads the buffer.
    spng_set_png_buffer(context.get(), const_cast<std::uint8_t*>(data), size);
    if (spng_set_image_limits(context.get(), kMaxSide, kMaxSide) != 0 ||
        spng_set_chunk_limits(context.get(), kChunkLimit, kChunkCacheLimit) != 0)
        throw std::logic_error("libspng refused the decoding limits");
    if (cutPixelData)
        spng_set_crc_action(context.get(), SPNG_CRC_USE, SPNG_CRC_USE);
    return context;
}

// Whether an ancillary chunk is there. Reading the first one reads every chunk before the
// pixels, so a damaged or oversized one fails the photo here, with its own text.
bool hasChunk(int code)
{
    if (code == SPNG_ECHUNKAVAIL)
        return false;
    if (code != 0)
        fail(code);
    return true;
}

bool isGrey(const spng_ihdr& ihdr)
{
    return ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
           ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
}

bool isInterlaced(spng_ctx* context)
{
    spng_ihdr ihdr{};
    return spng_get_ihdr(context, &ihdr) == 0 && ihdr.interlace_method != SPNG_INTERLACE_NONE;
}

bool hasAlpha(spng_ctx* context, const spng_ihdr& ihdr)
{
    spng_trns trns{};
    return ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
           ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || spng_get_trns(context, &trns) == 0;
}

// The picture's colours: a cICP chunk's numbers, as a HEIF's nclx box goes, else an iCCP
// profile; any other colour chunk counts as sRGB.
void readColours(const PngColourChunks& chunks, const spng_ihdr& ihdr,
                 WholePicturePhoto::Header& header)
{
    const PhotoColours colours = isGrey(ihdr)  ? PhotoColours::Grey
                                 : header.wide ? PhotoColours::Rgb16
                                               : PhotoColours::Rgb;
    if (chunks.hasCicp && !isGrey(ihdr)) {
        const std::vector<std::uint8_t> profile =
            nclxProfile(nclxColoursOf(chunks.primaries, chunks.transfer));
        header.toSrgb =
            srgbConversionOrWarning(profile.data(), profile.size(), colours, header.colourWarning);
        return;
    }
    header.colourWarning = chunks.profileWarning;
    header.toSrgb = srgbConversionOrWarning(chunks.profile.data(), chunks.profile.size(), colours,
                                            header.colourWarning);
}

int orientationOf(spng_ctx* context)
{
    spng_exif exif{};
    if (!hasChunk(spng_get_exif(context, &exif)))
        return 1;
    return exifOrientationOfChunk(reinterpret_cast<const unsigned char*>(exif.data), exif.length);
}

WholePicturePhoto::Header headerOf(spng_ctx* context, const PngColourChunks& chunks)
{
    spng_ihdr ihdr{};
    if (const int code = spng_get_ihdr(context, &ihdr))
        fail(code);
    WholePicturePhoto::Header header;
    header.geometry = {static_cast<int>(ihdr.width), static_cast<int>(ihdr.height),
                       orientationOf(context)};
    // A grey photo's profile is a grey one, which converts 8-bit levels.
    header.wide = ihdr.bit_depth == 16 && !isGrey(ihdr);
    header.channels = header.wide || hasAlpha(context, ihdr) ? 4 : 3;
    // libspng keeps a few rows and the inflate window.
    header.libraryBytes = std::size_t{ihdr.width} * 8 * 3 + (std::size_t{1} << 20);
    readColours(chunks, ihdr, header);
    return header;
}

class PngPhoto final : public WholePicturePhoto {
public:
    PngPhoto(const std::uint8_t* data, std::size_t size, Context context, Header header,
             bool cutPixelData)
        : WholePicturePhoto(kFormat, size, std::move(header)), data_(data), size_(size),
          context_(std::move(context)), cutPixelData_(cutPixelData)
    {
    }

protected:
    SamplePicture decodeWhole(ByteBuffer& samples, std::string* damaged) override
    {
        // A context decodes once; a second picture of the same photo reads it anew.
        if (!context_)
            context_ = contextFor(data_, size_, cutPixelData_);
        Context context = std::move(context_);
        SamplePicture picture = interleavedLayout();
        const int format = picture.wide         ? SPNG_FMT_RGBA16
                           : picture.hasAlpha() ? SPNG_FMT_RGBA8
                                                : SPNG_FMT_RGB8;
        if (const int code = spng_decode_image(context.get(), nullptr, 0, format,
                                               SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
            fail(code);
        samples.resize(picture.bytes());
        // Rows of an interlaced picture come pass after pass, each over the whole picture.
        const bool interlaced = isInterlaced(context.get());
        if (interlaced)
            fillMissingRows(picture, samples.data(), picture.height);
        picture.data = samples.data();
        const Rows rows = decodeRows(context.get(), samples.data(), picture.stride);
        if (rows.code != SPNG_EOI) {
            if (rows.decoded == 0)
                fail(rows.code);
            if (!interlaced)
                fillMissingRows(picture, samples.data() + picture.stride * rows.decoded,
                                picture.height - rows.decoded);
            if (damaged != nullptr)
                *damaged = damagedDataText(kFormat, spng_strerror(rows.code));
        }
        return picture;
    }

private:
    struct Rows {
        int decoded = 0;
        int code = SPNG_EOI;
    };

    // Decodes row after row until the end or the first error; an interlaced picture's rows
    // come pass after pass, each into its place.
    static Rows decodeRows(spng_ctx* context, std::uint8_t* samples, std::size_t stride)
    {
        Rows rows;
        for (;;) {
            spng_row_info info{};
            if ((rows.code = spng_get_row_info(context, &info)) != 0)
                return rows;
            rows.code = spng_decode_row(context, samples + stride * info.row_num, stride);
            if (rows.code != 0 && rows.code != SPNG_EOI)
                return rows;
            ++rows.decoded;
            if (rows.code == SPNG_EOI)
                return rows;
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    Context context_;
    bool cutPixelData_;
};

class PngFormat final : public PhotoFormat {
public:
    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return pngSignature(data, size);
    }
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        const PngColourChunks chunks = readColourChunks(data, size, kChunkLimit);
        Context context = contextFor(data, size, chunks.cutPixelData);
        WholePicturePhoto::Header header = headerOf(context.get(), chunks);
        return std::make_unique<PngPhoto>(data, size, std::move(context), std::move(header),
                                          chunks.cutPixelData);
    }
};

}  // namespace

const PhotoFormat& pngFormat()
{
    static const PngFormat format;
    return format;
}

}  // namespace druvenke
