#include "conversion/tiff/tiff_pieces.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "conversion/messages/error_texts.h"
#include "conversion/reading/missing_rows.h"
#include "conversion/tiff/tiff_colour.h"

namespace druvenke {
namespace {

// A codec may succeed writing fewer rows than the piece has (a JPEG strip shorter than
// RowsPerStrip): the rows it leaves are grey, never what the reused memory held from an
// earlier piece or photo. Pieces are small and in the cache, so this costs little.
void clearPiece(std::uint8_t* piece, std::size_t bytes)
{
    std::memset(piece, kMissingGrey, bytes);
}

}  // namespace

TiffRows::TiffRows(TIFF* tiff, TiffSource& source, const TiffLayout& layout,
                   const SrgbConversion& inks, const SamplePicture& picture, ByteBuffer& memory,
                   std::string* damaged)
    : tiff_(tiff), source_(source), layout_(layout), inks_(inks), picture_(picture),
      memory_(memory), damaged_(damaged), stored_(layout.storedPixelBytes()),
      bandStride_(stored_ * static_cast<std::size_t>(picture.width))
{
    memory_.resize(layout.storedPiecesBytes());
    if (!readBand(0))
        failTiff(source_, text::kNoPictureDecoded);
}

void TiffRows::copyRow(int y, std::uint8_t* out) const
{
    const auto row = static_cast<std::uint32_t>(y);
    const std::uint32_t pieceHeight = layout_.pieces.height;
    if ((row < bandTop_ || row - bandTop_ >= pieceHeight) && row < failedAt_)
        readBand(row - row % pieceHeight);
    if (row >= failedAt_) {
        fillMissingRows(picture_, out, 1);
        return;
    }
    storedRowToPicture(memory_.data() + (row - bandTop_) * bandStride_, out, layout_, picture_,
                       inks_);
}

// Reads the band whose top row is top; false, and the rows from it on missing, when a piece of
// it fails.
bool TiffRows::readBand(std::uint32_t top) const
{
    bandTop_ = top;
    const bool read = layout_.tiled ? readTiles(top) : readStrip(top);
    if (!read)
        failedAt_ = top;
    if (damaged_ != nullptr) {
        const std::string& why = read ? source_.warning : source_.error;
        if (!read || !why.empty())
            *damaged_ = damagedDataText(kTiffFormat, why.empty() ? text::kCutShort : why);
    }
    return read;
}

bool TiffRows::readStrip(std::uint32_t top) const
{
    const std::size_t bytes = bandStride_ * layout_.pieces.height;
    clearPiece(memory_.data(), bytes);
    return TIFFReadEncodedStrip(tiff_, TIFFComputeStrip(tiff_, top, 0), memory_.data(),
                                static_cast<tmsize_t>(bytes)) >= 0;
}

// Each tile of the band is decoded whole beside the band, and its columns within the picture
// copied into the band's rows.
bool TiffRows::readTiles(std::uint32_t top) const
{
    const TiffPieces& tile = layout_.pieces;
    std::uint8_t* decoded = memory_.data() + bandStride_ * tile.height;
    const std::size_t tileStride = stored_ * tile.width;
    const std::size_t tileBytes = tileStride * tile.height;
    const auto width = static_cast<std::uint32_t>(picture_.width);
    const std::uint32_t rows =
        std::min(tile.height, static_cast<std::uint32_t>(picture_.height) - top);
    for (std::uint32_t x = 0; x < width; x += tile.width) {
        clearPiece(decoded, tileBytes);
        if (TIFFReadEncodedTile(tiff_, TIFFComputeTile(tiff_, x, top, 0, 0), decoded,
                                static_cast<tmsize_t>(tileBytes)) < 0)
            return false;
        const std::size_t columns = std::min(tile.width, width - x) * stored_;
        for (std::uint32_t row = 0; row < rows; ++row)
            std::memcpy(memory_.data() + row * bandStride_ + x * stored_,
                        decoded + row * tileStride, columns);
    }
    return true;
}

// libtiff's reader gives 8 bits, premultiplied, so white is added where the pixel is clear.
// The rows come as stored (the photo's turn is the seam's to make).
void readTiffRgba(TIFF* tiff, TiffSource& source, const SamplePicture& picture, std::uint8_t* out)
{
    // Taken before libtiff's reader, which nothing would end if this threw.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(picture.width) * picture.height);
    char message[1024] = "";
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message)) {
        if (source.error.empty())
            source.error = message;
        failTiff(source, text::kNoPictureDecoded);
    }
    image.req_orientation = image.orientation;
    const int ok =
        TIFFRGBAImageGet(&image, raster.data(), static_cast<std::uint32_t>(picture.width),
                         static_cast<std::uint32_t>(picture.height));
    TIFFRGBAImageEnd(&image);
    if (!ok)
        failTiff(source, text::kNoPictureDecoded);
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
}

}  // namespace druvenke
