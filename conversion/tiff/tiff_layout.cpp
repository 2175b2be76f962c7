/*
 * Reads the first directory's tags into a TiffLayout and rejects sides no picture has before
 * anything is allocated. readTiffLayout checks the sides first. readSamples then settles the
 * colour samples, the alpha and whether pixels can be read as stored. Only after that are the
 * pieces read and the memory counted: by strip or tile for reading as stored, or as a whole 4-byte
 * RGBA raster plus one piece for libtiff's reader.
 */
#include "conversion/tiff/tiff_layout.h"

#include <algorithm>

#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// The largest side accepted; larger sides fail as no picture decoded.
constexpr std::uint32_t kMaxSide = 65500;
// A tile larger than this on either side gives no pieces, so the tile's byte counts stay bounded.
constexpr std::uint32_t kLargestTile = 65536;

// The number of samples that carry colour. It is 0 for photometrics left to the RGBA reader
// (palette, YCbCr, Lab and others) and for separated images whose ink set is not CMYK.
int colourSamplesOf(std::uint16_t photometric, std::uint16_t inks)
{
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return 1;
    case PHOTOMETRIC_RGB:
        return 3;
    case PHOTOMETRIC_SEPARATED:
        return inks == INKSET_CMYK ? 4 : 0;
    default:
        return 0;
    }
}

void readAlpha(TIFF* tiff, TiffLayout& layout)
{
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    // Only the first extra sample is checked. It counts as alpha only when associated
    // (premultiplied) or unassociated.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount > 0 &&
        (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA)) {
        // Alpha directly follows the colour samples: sample 3 for RGBA, sample 1 for grey with
        // alpha.
        layout.alphaAt = layout.colour;
        layout.premultiplied = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
}

// The samples and colours, and so how the pixels are read: as stored, or through libtiff's
// RGBA reader.
void readSamples(TIFF* tiff, TiffLayout& layout)
{
    layout.photometric =
        tiffField<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // A missing tag takes the default given: 1 bit and 1 sample a pixel.
    layout.bits = tiffField<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    layout.samples = tiffField<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    layout.tiled = TIFFIsTiled(tiff) != 0;
    const std::uint16_t planar =
        tiffField<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const std::uint16_t inks = tiffField<std::uint16_t>(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    layout.colour = colourSamplesOf(layout.photometric, inks);
    readAlpha(tiff, layout);
    // 16 bits are kept for RGB; grey's profile converts 8-bit levels, and CMYK's inks are 8.
    const bool wideEnough = layout.bits == 8 || (layout.bits == 16 && layout.colour == 3);
    // Pixels are read as stored only for known colours at 8 bits (or 16 for RGB), interleaved,
    // with enough samples for the colour and any alpha. Anything else, such as 16-bit grey or RGB
    // with only 2 samples, goes through the RGBA reader.
    layout.asStored = layout.colour > 0 && wideEnough && planar == PLANARCONFIG_CONTIG &&
                      layout.samples >= layout.colour + (layout.alphaAt >= 0 ? 1 : 0);
}

// None (0 x 0) for sides no picture has, so that what they hold is counted without overflow.
TiffPieces piecesOf(TIFF* tiff, const TiffLayout& layout)
{
    if (!layout.tiled) {
        const std::uint32_t rows =
            tiffField<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, layout.height);
        // Rows per strip default to the whole height and are clamped to 1..height. A value of 0,
        // or 2^32-1 for all rows, therefore still gives a valid band.
        return {layout.width, std::min(std::max<std::uint32_t>(rows, 1), layout.height)};
    }
    const TiffPieces tile{tiffField<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0),
                          tiffField<std::uint32_t>(tiff, TIFFTAG_TILELENGTH, 0)};
    // A tile with a side of zero or an oversized side gives 0 x 0, which readTiffLayout rejects.
    if (tile.width == 0 || tile.height == 0 || tile.width > kLargestTile ||
        tile.height > kLargestTile)
        return {};
    return tile;
}

// libtiff's RGBA raster and the piece it decodes into.
std::size_t rgbaReaderBytes(TIFF* tiff, const TiffLayout& layout)
{
    // A full raster at 4 bytes a pixel plus one decoded piece. For example, 1000 x 800 needs
    // 3,200,000 bytes plus the strip or tile.
    return static_cast<std::size_t>(layout.width) * layout.height * 4 +
           static_cast<std::size_t>(layout.tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff));
}

}  // namespace

TiffLayout readTiffLayout(TIFF* tiff, const TiffSource& source)
{
    TiffLayout layout;
    layout.width = tiffField<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH, 0);
    layout.height = tiffField<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH, 0);
    // Checked before anything else, so every later product of width and height works on bounded
    // sides.
    if (layout.width == 0 || layout.height == 0 || layout.width > kMaxSide ||
        layout.height > kMaxSide)
        failTiff(source, text::kNoPictureDecoded);
    readSamples(tiff, layout);
    const int orientation = tiffField<std::uint16_t>(tiff, TIFFTAG_ORIENTATION, 1);
    // An orientation tag outside 1 to 8 is read as 1, upright.
    layout.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    // The RGBA reader needs no pieces, so for it pieces stay 0 x 0 and the return comes before
    // piecesOf.
    if (!layout.asStored) {
        layout.libraryBytes = rgbaReaderBytes(tiff, layout);
        return layout;
    }
    layout.pieces = piecesOf(tiff, layout);
    // Width 0 marks a rejected tile. Strips always have the picture's width, which was checked
    // above.
    if (layout.pieces.width == 0)
        failTiff(source, text::kNoPictureDecoded);
    layout.libraryBytes = layout.storedPiecesBytes();
    return layout;
}

}  // namespace druvenke
