#include "conversion/tiff/tiff_photo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tiffio.h>

#include "conversion/base/memory_budget.h"
#include "conversion/colour/ink_inversion.h"
#include "conversion/messages/error_texts.h"
#include "conversion/reading/missing_rows.h"
#include "conversion/reading/whole_picture_photo.h"
#include "conversion/tiff/tiff_signature.h"

namespace druvenke {
namespace {

constexpr const char* kFormat = "TIFF";
constexpr std::uint32_t kMaxSide = 65500;

// The bytes of the file, as libtiff reads them through its client procedures, and what it
// says: its first error, and its warnings while the pixels are read.
struct Source {
    Source(const std::uint8_t* bytes, std::size_t length) : data(bytes), size(length) {}

    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::string error;
    std::string warning;
    bool decoding = false;
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t wanted)
{
    Source& source = *static_cast<Source*>(handle);
    const std::size_t left = source.at < source.size ? source.size - source.at : 0;
    const std::size_t taken =
        std::min(left, static_cast<std::size_t>(std::max<tmsize_t>(wanted, 0)));
    std::memcpy(buffer, source.data + source.at, taken);
    source.at += taken;
    return static_cast<tmsize_t>(taken);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    Source& source = *static_cast<Source*>(handle);
    const toff_t base = whence == SEEK_CUR ? source.at : whence == SEEK_END ? source.size : 0;
    source.at = static_cast<std::size_t>(std::min<toff_t>(base + offset, source.size));
    return base + offset;
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return static_cast<Source*>(handle)->size;
}

// Uncompressed strips are then read where they lie, without a copy.
int mapProc(thandle_t handle, void** base, toff_t* size)
{
    Source& source = *static_cast<Source*>(handle);
    *base = const_cast<std::uint8_t*>(source.data);
    *size = source.size;
    return 1;
}

void unmapProc(thandle_t, void*, toff_t)
{
}

int errorProc(TIFF*, void* handle, const char*, const char* format, va_list args)
{
    Source& source = *static_cast<Source*>(handle);
    if (source.error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        source.error = text;
    }
    return 1;
}

// Warnings about the tags (private ones, odd values) say nothing about the picture; those
// while its pixels are read say that data is damaged.
int warningProc(TIFF*, void* handle, const char*, const char* format, va_list args)
{
    Source& source = *static_cast<Source*>(handle);
    if (source.decoding && source.warning.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        source.warning = text;
    }
    return 1;
}

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffClose>;

[[noreturn]] void fail(const Source& source, const char* otherwise)
{
    throw ConversionError(
        formatErrorText(kFormat, source.error.empty() ? otherwise : source.error));
}

// Opens the first page. Nothing libtiff says reaches stderr: its global handlers are
// silenced once, and these files' own go to source.
Tiff openTiff(Source& source)
{
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    static_cast<void>(silenced);
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(
        TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options)
        throw std::bad_alloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMemoryBudget));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), errorProc, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), warningProc, &source);
    source.at = 0;
    Tiff tiff(TIFFClientOpenExt("photo", "r", &source, readProc, writeProc, seekProc, closeProc,
                                sizeProc, mapProc, unmapProc, options.get()));
    if (!tiff)
        fail(source, text::kNotTiff);
    return tiff;
}

template <typename T>
T field(TIFF* tiff, ttag_t tag, T otherwise)
{
    T value = otherwise;
    return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : otherwise;
}

// How the pixels are read: as stored, or through libtiff's RGBA reader.
struct Layout {
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    int bits = 8;
    int samples = 3;   // stored a pixel
    int colour = 3;    // of which colour: 1 grey, 3 RGB, 4 CMYK
    int alphaAt = -1;  // the sample that is alpha, or -1
    bool premultiplied = false;
    bool asStored = true;  // else the RGBA reader
    bool tiled = false;

    std::size_t storedPixelBytes() const
    {
        return static_cast<std::size_t>(samples) * static_cast<std::size_t>(bits / 8);
    }
};

Layout layoutOf(TIFF* tiff)
{
    Layout layout;
    layout.photometric = field<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    layout.bits = field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    layout.samples = field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    layout.tiled = TIFFIsTiled(tiff) != 0;
    const std::uint16_t planar =
        field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const std::uint16_t inks = field<std::uint16_t>(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    switch (layout.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        layout.colour = 1;
        break;
    case PHOTOMETRIC_RGB:
        layout.colour = 3;
        break;
    case PHOTOMETRIC_SEPARATED:
        layout.colour = inks == INKSET_CMYK ? 4 : 0;
        break;
    default:
        layout.colour = 0;
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount > 0 &&
        (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA)) {
        layout.alphaAt = layout.colour;
        layout.premultiplied = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    // 16 bits are kept for RGB; grey's profile converts 8-bit levels, and CMYK's inks are 8.
    const bool wideEnough = layout.bits == 8 || (layout.bits == 16 && layout.colour == 3);
    layout.asStored = layout.colour > 0 && wideEnough && planar == PLANARCONFIG_CONTIG &&
                      layout.samples >= layout.colour + (layout.alphaAt >= 0 ? 1 : 0);
    return layout;
}

// The conversion the photo's ICC profile asks for, from the colours its pixels come in.
void readColours(TIFF* tiff, const Layout& layout, bool wide, WholePicturePhoto::Header& header,
                 SrgbConversion& inks)
{
    std::uint32_t size = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) != 1 || size == 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(profile);
    if (layout.asStored && layout.colour == 4) {
        inks = srgbConversionOrWarning(bytes, size, PhotoColours::Cmyk, header.colourWarning);
        return;
    }
    const PhotoColours colours = layout.colour == 1 ? PhotoColours::Grey
                                 : wide             ? PhotoColours::Rgb16
                                                    : PhotoColours::Rgb;
    // libtiff's RGBA reader has turned CMYK, Lab and the like into RGB already.
    if (layout.asStored || layout.colour != 4)
        header.toSrgb = srgbConversionOrWarning(bytes, size, colours, header.colourWarning);
}

// Turns count stored pixels (layout's samples) into the picture's (channels, 8 or 16 bits).
template <typename Sample>
void convertPixels(const Sample* in, Sample* out, std::size_t count, const Layout& layout,
                   int channels, const SrgbConversion& inks)
{
    constexpr unsigned kFull = sizeof(Sample) == 1 ? 0xFF : 0xFFFF;
    for (std::size_t i = 0; i < count; ++i, in += layout.samples, out += channels) {
        if (layout.colour == 4) {
            std::uint8_t rgb[3];
            const auto* ink = reinterpret_cast<const std::uint8_t*>(in);
            if (inks)
                inks.convertInks(ink, rgb, 1);
            else
                for (int c = 0; c < 3; ++c)
                    rgb[c] = inkToLight(ink[c], ink[3], false);
            std::copy(rgb, rgb + 3, reinterpret_cast<std::uint8_t*>(out));
        } else if (layout.colour == 1) {
            const unsigned level =
                layout.photometric == PHOTOMETRIC_MINISWHITE ? kFull - in[0] : in[0];
            out[0] = out[1] = out[2] = static_cast<Sample>(level);
        } else {
            std::copy(in, in + 3, out);
        }
        if (channels == 4) {
            const unsigned alpha = in[layout.alphaAt];
            out[3] = static_cast<Sample>(alpha);
            // Premultiplied colours back to straight ones, which the averaging takes.
            if (layout.premultiplied && alpha > 0 && alpha < kFull)
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<Sample>(
                        std::min<unsigned>(kFull, (out[c] * kFull + alpha / 2) / alpha));
        }
    }
}

// The pieces the picture is stored in: strips as wide as the picture, or tiles. A strip ends
// with the picture; a tile is whole even where it overhangs it, and libtiff decodes it whole.
// None (0 x 0) for sides no picture has, so that what they hold is counted without overflow.
struct Pieces {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

Pieces piecesOf(TIFF* tiff, const Layout& layout, std::uint32_t width, std::uint32_t height)
{
    if (!layout.tiled) {
        const std::uint32_t rows = field<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, height);
        return {width, std::min(std::max<std::uint32_t>(rows, 1), height)};
    }
    const Pieces tile{field<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0),
                      field<std::uint32_t>(tiff, TIFFTAG_TILELENGTH, 0)};
    constexpr std::uint32_t kLargestTile = 65536;
    if (tile.width == 0 || tile.height == 0 || tile.width > kLargestTile ||
        tile.height > kLargestTile)
        return {};
    return tile;
}

// What reading the pieces as stored holds: a band of the picture's width as tall as a piece,
// and for tiles one tile beside it.
std::size_t storedPiecesBytes(const Pieces& pieces, const Layout& layout, std::uint32_t width)
{
    const std::size_t stored = layout.storedPixelBytes();
    const std::size_t band = stored * width * pieces.height;
    return band + (layout.tiled ? stored * pieces.width * pieces.height : 0);
}

// The rows of a picture stored as the picture has them, read band by band (a strip, or a row
// of tiles) as they are asked for, top to bottom, so that the whole picture is never held.
// Rows below a band that fails come out mid-grey, and the photo is named as damaged.
class TiffRows final : public SampleRows {
public:
    TiffRows(TIFF* tiff, Source& source, const Layout& layout, const SrgbConversion& inks,
             const SamplePicture& picture, ByteBuffer& memory, std::string* damaged)
        : tiff_(tiff), source_(source), layout_(layout), inks_(inks), picture_(picture),
          memory_(memory), damaged_(damaged), stored_(layout.storedPixelBytes()),
          bandStride_(stored_ * static_cast<std::size_t>(picture.width))
    {
        const Pieces pieces = piecesOf(tiff, layout, static_cast<std::uint32_t>(picture.width),
                                       static_cast<std::uint32_t>(picture.height));
        pieceWidth_ = pieces.width;
        pieceHeight_ = pieces.height;
        if (pieceWidth_ == 0)
            fail(source_, text::kNoPictureDecoded);
        memory_.resize(
            storedPiecesBytes(pieces, layout, static_cast<std::uint32_t>(picture.width)));
        if (!readBand(0))
            fail(source_, text::kNoPictureDecoded);
    }

    void copyRow(int y, std::uint8_t* out) const override
    {
        const auto row = static_cast<std::uint32_t>(y);
        if ((row < bandTop_ || row - bandTop_ >= pieceHeight_) && row < failedAt_)
            readBand(row - row % pieceHeight_);
        if (row >= failedAt_) {
            fillMissingRows(picture_, out, 1);
            return;
        }
        const std::uint8_t* in = memory_.data() + (row - bandTop_) * bandStride_;
        // Samples stored as the picture has them (RGB or RGBA, straight) are copied whole.
        if (layout_.colour == 3 && !layout_.premultiplied && stored_ == picture_.bytesPerPixel())
            std::memcpy(out, in, picture_.rowBytes());
        else if (layout_.bits == 16)
            convertPixels(reinterpret_cast<const std::uint16_t*>(in),
                          reinterpret_cast<std::uint16_t*>(out), picture_.width, layout_,
                          picture_.channels, inks_);
        else
            convertPixels(in, out, picture_.width, layout_, picture_.channels, inks_);
    }

private:
    // Reads the band whose top row is top; false, and the rows from it on missing, when a
    // piece of it fails.
    bool readBand(std::uint32_t top) const
    {
        bandTop_ = top;
        const bool read = layout_.tiled ? readTiles(top) : readStrip(top);
        if (!read)
            failedAt_ = top;
        if (damaged_ != nullptr) {
            const std::string& why = read ? source_.warning : source_.error;
            if (!read || !why.empty())
                *damaged_ = damagedDataText(kFormat, why.empty() ? text::kCutShort : why);
        }
        return read;
    }

    // A codec may succeed writing fewer rows than the piece has (a JPEG strip shorter than
    // RowsPerStrip): the rows it leaves are grey, never what the reused memory held from an
    // earlier piece or photo. Pieces are small and in the cache, so this costs little.
    static void clearPiece(std::uint8_t* piece, std::size_t bytes)
    {
        std::memset(piece, kMissingGrey, bytes);
    }

    bool readStrip(std::uint32_t top) const
    {
        const std::size_t bytes = bandStride_ * pieceHeight_;
        clearPiece(memory_.data(), bytes);
        return TIFFReadEncodedStrip(tiff_, TIFFComputeStrip(tiff_, top, 0), memory_.data(),
                                    static_cast<tmsize_t>(bytes)) >= 0;
    }

    bool readTiles(std::uint32_t top) const
    {
        std::uint8_t* tile = memory_.data() + bandStride_ * pieceHeight_;
        const std::size_t tileStride = stored_ * pieceWidth_;
        const std::size_t tileBytes = tileStride * pieceHeight_;
        const auto width = static_cast<std::uint32_t>(picture_.width);
        const std::uint32_t rows =
            std::min(pieceHeight_, static_cast<std::uint32_t>(picture_.height) - top);
        for (std::uint32_t x = 0; x < width; x += pieceWidth_) {
            clearPiece(tile, tileBytes);
            if (TIFFReadEncodedTile(tiff_, TIFFComputeTile(tiff_, x, top, 0, 0), tile,
                                    static_cast<tmsize_t>(tileBytes)) < 0)
                return false;
            const std::size_t columns = std::min(pieceWidth_, width - x) * stored_;
            for (std::uint32_t row = 0; row < rows; ++row)
                std::memcpy(memory_.data() + row * bandStride_ + x * stored_,
                            tile + row * tileStride, columns);
        }
        return true;
    }

    TIFF* tiff_;
    Source& source_;
    const Layout& layout_;
    const SrgbConversion& inks_;
    SamplePicture picture_;
    ByteBuffer& memory_;
    std::string* damaged_;
    std::size_t stored_;      // bytes a stored pixel
    std::size_t bandStride_;  // bytes a row of the band
    std::uint32_t pieceWidth_ = 0;
    std::uint32_t pieceHeight_ = 0;
    mutable std::uint32_t bandTop_ = 0;
    mutable std::uint32_t failedAt_ = UINT32_MAX;
};

class TiffPhoto final : public WholePicturePhoto {
public:
    TiffPhoto(const std::uint8_t* data, std::size_t size, Header header, Layout layout,
              SrgbConversion inks)
        : WholePicturePhoto(kFormat, size, std::move(header)), source_(data, size), layout_(layout),
          inks_(std::move(inks))
    {
    }

protected:
    SamplePicture decodeWhole(ByteBuffer& samples, std::string* damaged) override
    {
        rows_.reset();
        source_.error.clear();
        source_.warning.clear();
        source_.decoding = false;
        tiff_ = openTiff(source_);
        source_.decoding = true;
        SamplePicture picture = interleavedLayout();
        if (layout_.asStored) {
            rows_.emplace(tiff_.get(), source_, layout_, inks_, picture, samples, damaged);
            picture.rows = &*rows_;
            return picture;
        }
        samples.resize(picture.bytes());
        picture.data = samples.data();
        if (!readRgba(tiff_.get(), picture, samples.data()))
            fail(source_, text::kNoPictureDecoded);
        if (damaged != nullptr && !source_.warning.empty())
            *damaged = damagedDataText(kFormat, source_.warning);
        return picture;
    }

private:
    // libtiff's RGBA reader: 8 bits, premultiplied, composited here onto white. The rows
    // come as stored (the photo's turn is the seam's to make).
    bool readRgba(TIFF* tiff, const SamplePicture& picture, std::uint8_t* out)
    {
        // Taken before libtiff's reader, which nothing would end if this threw.
        std::vector<std::uint32_t> raster(static_cast<std::size_t>(picture.width) * picture.height);
        char message[1024] = "";
        TIFFRGBAImage image{};
        if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message)) {
            if (source_.error.empty())
                source_.error = message;
            fail(source_, text::kNoPictureDecoded);
        }
        image.req_orientation = image.orientation;
        const int ok =
            TIFFRGBAImageGet(&image, raster.data(), static_cast<std::uint32_t>(picture.width),
                             static_cast<std::uint32_t>(picture.height));
        TIFFRGBAImageEnd(&image);
        if (!ok)
            return false;
        for (int y = 0; y < picture.height; ++y) {
            const std::uint32_t* in = raster.data() + static_cast<std::size_t>(y) * picture.width;
            std::uint8_t* to = out + y * picture.stride;
            for (int x = 0; x < picture.width; ++x, to += 3) {
                const std::uint32_t pixel = in[x];
                const unsigned clear = 255 - TIFFGetA(pixel);
                to[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(pixel) + clear));
                to[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(pixel) + clear));
                to[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(pixel) + clear));
            }
        }
        return true;
    }

    Source source_;
    Layout layout_;
    SrgbConversion inks_;
    // While the rows are read.
    Tiff tiff_;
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
        Source source(data, size);
        Tiff tiff = openTiff(source);
        const std::uint32_t width = field<std::uint32_t>(tiff.get(), TIFFTAG_IMAGEWIDTH, 0);
        const std::uint32_t height = field<std::uint32_t>(tiff.get(), TIFFTAG_IMAGELENGTH, 0);
        if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
            fail(source, text::kNoPictureDecoded);
        const Layout layout = layoutOf(tiff.get());
        WholePicturePhoto::Header header;
        const int orientation = field<std::uint16_t>(tiff.get(), TIFFTAG_ORIENTATION, 1);
        header.geometry = {static_cast<int>(width), static_cast<int>(height),
                           orientation >= 1 && orientation <= 8 ? orientation : 1};
        header.wide = layout.asStored && layout.bits == 16 && layout.colour == 3;
        header.channels = layout.asStored && layout.alphaAt >= 0 ? 4 : 3;
        // The pieces read as stored; or libtiff's RGBA raster and the piece it decodes into.
        if (layout.asStored) {
            const Pieces pieces = piecesOf(tiff.get(), layout, width, height);
            if (pieces.width == 0)
                fail(source, text::kNoPictureDecoded);
            header.libraryBytes = storedPiecesBytes(pieces, layout, width);
        } else {
            header.libraryBytes =
                static_cast<std::size_t>(width) * height * 4 +
                static_cast<std::size_t>(layout.tiled ? TIFFTileSize(tiff.get())
                                                      : TIFFStripSize(tiff.get()));
        }
        SrgbConversion inks;
        readColours(tiff.get(), layout, header.wide, header, inks);
        return std::make_unique<TiffPhoto>(data, size, std::move(header), layout, std::move(inks));
    }
};

}  // namespace

const PhotoFormat& tiffFormat()
{
    static const TiffFormat format;
    return format;
}

}  // namespace druvenke
