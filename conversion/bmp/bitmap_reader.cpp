#include "conversion/bmp/bitmap_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "conversion/messages/error_texts.h"
#include "conversion/reading/missing_rows.h"

namespace druvenke {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Maps the bits of one mask onto 0..255, a full field giving 255.
class MaskChannel {
public:
    explicit MaskChannel(std::uint32_t mask = 0) : mask_(mask)
    {
        if (mask == 0) {
            levels_.assign(1, 0);
            return;
        }
        shift_ = __builtin_ctz(mask);
        std::uint32_t span = mask >> shift_;
        // 8 bits out need no more than 16 bits in; this keeps the table small for wide masks.
        const int bits = 32 - __builtin_clz(span);
        if (bits > 16) {
            shift_ += bits - 16;
            span = mask >> shift_;
        }
        levels_.resize(std::size_t{span} + 1);
        for (std::uint64_t v = 0; v <= span; ++v)
            levels_[v] = static_cast<std::uint8_t>((v * 255 + span / 2) / span);
    }

    std::uint8_t operator()(std::uint32_t pixel) const
    {
        return levels_[(pixel & mask_) >> shift_];
    }

private:
    std::uint32_t mask_;
    int shift_ = 0;
    std::vector<std::uint8_t> levels_;
};

// Turns stored pixels into colours: through the colour table or the channel masks.
class PixelForm {
public:
    PixelForm(const std::uint8_t* data, const BitmapLayout& layout)
        : bitCount_(layout.bitCount), width_(layout.width)
    {
        const std::size_t entries = std::min<std::size_t>(layout.tableEntries, palette_.size());
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = data + layout.tableStart + i * layout.entrySize;
            palette_[i] = {e[2], e[1], e[0]};
        }
        for (std::size_t c = 0; c < channels_.size(); ++c)
            channels_[c] = MaskChannel(layout.masks[c]);
    }

    const Rgb& colour(unsigned index) const { return palette_[index]; }

    // Decodes as many whole pixels of one row as the bytes hold.
    void decodeRow(const std::uint8_t* src, std::size_t bytes, std::uint8_t* out) const
    {
        const std::size_t have =
            std::min<std::size_t>(static_cast<std::size_t>(width_), bytes * 8 / bitCount_);
        switch (bitCount_) {
        case 24:
            for (std::size_t x = 0; x < have; ++x, src += 3, out += 3) {
                out[0] = src[2];
                out[1] = src[1];
                out[2] = src[0];
            }
            break;
        case 16:
            for (std::size_t x = 0; x < have; ++x, src += 2, out += 3)
                putMasked(le16(src), out);
            break;
        case 32:
            for (std::size_t x = 0; x < have; ++x, src += 4, out += 3)
                putMasked(le32(src), out);
            break;
        default:
            decodeIndexed(src, have, out);
            break;
        }
    }

private:
    void putMasked(std::uint32_t pixel, std::uint8_t* out) const
    {
        out[0] = channels_[0](pixel);
        out[1] = channels_[1](pixel);
        out[2] = channels_[2](pixel);
    }

    // 1, 4 and 8 bits: the leftmost pixel sits in the byte's high bits.
    void decodeIndexed(const std::uint8_t* src, std::size_t count, std::uint8_t* out) const
    {
        const std::size_t perByte = 8 / bitCount_;
        const unsigned valueMask = (1u << bitCount_) - 1;
        for (std::size_t x = 0; x < count; ++x, out += 3) {
            const int shift = 8 - bitCount_ * static_cast<int>(x % perByte + 1);
            const Rgb& c = palette_[(src[x / perByte] >> shift) & valueMask];
            std::copy(c.begin(), c.end(), out);
        }
    }

    int bitCount_;
    int width_;
    std::array<Rgb, 256> palette_{};  // black past the file's table
    std::array<MaskChannel, 3> channels_;
};

// The picture's row of the n-th row stored in the file.
int pictureRow(const BitmapLayout& layout, int storedRow)
{
    return layout.topDown ? storedRow : layout.height - 1 - storedRow;
}

std::uint64_t storedRowBytes(const BitmapLayout& layout)
{
    return (static_cast<std::uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
}

// The stored rows that the file holds, whole or in part.
int rowsPresent(std::size_t size, const BitmapLayout& layout)
{
    const std::uint64_t available = size - layout.pixelStart;
    const std::uint64_t rowBytes = storedRowBytes(layout);
    return static_cast<int>(
        std::min<std::uint64_t>(layout.height, (available + rowBytes - 1) / rowBytes));
}

bool isRle(const BitmapLayout& layout)
{
    return layout.compression == kRle8 || layout.compression == kRle4;
}

// Uncompressed data shorter than the rows its header declares.
bool isCutShort(std::size_t size, const BitmapLayout& layout)
{
    return !isRle(layout) && storedRowBytes(layout) * layout.height > size - layout.pixelStart;
}

// Decodes the stored rows the file holds, stored row r into row rowOf(r) of picture.
template <typename RowOf>
void decodePlain(const std::uint8_t* data, std::size_t size, const BitmapLayout& layout,
                 const PixelForm& form, RgbPicture& picture, const RowOf& rowOf)
{
    const std::uint64_t rowBytes = storedRowBytes(layout);
    const std::uint64_t available = size - layout.pixelStart;
    const std::uint8_t* pixels = data + layout.pixelStart;
    const int present = rowsPresent(size, layout);
    for (int r = 0; r < present; ++r) {
        const std::uint64_t start = r * rowBytes;
        const std::uint64_t bytes = std::min(rowBytes, available - start);
        form.decodeRow(pixels + start, static_cast<std::size_t>(bytes), picture.row(rowOf(r)));
    }
}

// Runs of RLE8 and RLE4 data, clipped to the picture. Every step consumes input, so the
// loop ends with the data at the latest.
class RleDecoder {
public:
    RleDecoder(const BitmapLayout& layout, const PixelForm& form, RgbPicture& picture)
        : layout_(layout), form_(form), picture_(picture), four_(layout.compression == kRle4)
    {
    }

    void decode(const std::uint8_t* p, const std::uint8_t* end)
    {
        while (end - p >= 2 && row_ < layout_.height) {
            const unsigned count = p[0];
            const unsigned value = p[1];
            p += 2;
            if (count > 0) {
                for (unsigned i = 0; i < count && x_ < layout_.width; ++i)
                    put(four_ ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
                continue;
            }
            switch (value) {
            case 0:  // end of line
                x_ = 0;
                ++row_;
                break;
            case 1:  // end of bitmap
                return;
            case 2:  // delta: skip right and up
                if (end - p < 2)
                    return;
                x_ = std::min(layout_.width, x_ + p[0]);
                row_ += p[1];
                p += 2;
                break;
            default:
                p = absolute(p, end, value);
                break;
            }
        }
    }

private:
    // count indices stored as they are, padded to a 2-byte boundary.
    const std::uint8_t* absolute(const std::uint8_t* p, const std::uint8_t* end, unsigned count)
    {
        const std::size_t bytes = four_ ? (count + 1) / 2 : count;
        const std::size_t have = std::min<std::size_t>(bytes, end - p);
        for (unsigned i = 0; i < count && x_ < layout_.width; ++i) {
            const std::size_t at = four_ ? i / 2 : i;
            if (at >= have)
                break;
            put(four_ ? (i % 2 == 0 ? p[at] >> 4 : p[at] & 15) : p[at]);
        }
        return p + std::min<std::size_t>(bytes + bytes % 2, end - p);
    }

    void put(unsigned index)
    {
        const Rgb& c = form_.colour(index);
        std::copy(c.begin(), c.end(), picture_.row(pictureRow(layout_, row_)) + 3 * x_);
        ++x_;
    }

    const BitmapLayout& layout_;
    const PixelForm& form_;
    RgbPicture& picture_;
    bool four_;
    int x_ = 0;
    int row_ = 0;  // counted in stored order, like the plain rows
};

void requireBudget(std::size_t size, std::size_t pictureBytes, std::size_t budget)
{
    if (size + pictureBytes > budget)
        throw ConversionError(memoryBudgetText(budget));
}

// Decodes the whole picture into picture, whose earlier memory goes first.
void decodePicture(const std::uint8_t* data, std::size_t size, const BitmapLayout& layout,
                   std::size_t budget, RgbPicture& picture)
{
    requireBudget(size, static_cast<std::size_t>(layout.width) * layout.height * 3, budget);
    picture.reshape(layout.width, layout.height, isRle(layout) ? 0 : kMissingGrey);
    const PixelForm form(data, layout);
    if (isRle(layout))
        RleDecoder(layout, form, picture).decode(data + layout.pixelStart, data + size);
    else
        decodePlain(data, size, layout, form, picture,
                    [&](int r) { return pictureRow(layout, r); });
}

// The rows of a short uncompressed file: the rows it holds are decoded into storage, every
// missing one is the same grey row after them, so a few bytes declaring a huge picture cost
// no memory for it.
PixelRows shortRows(const std::uint8_t* data, std::size_t size, const BitmapLayout& layout,
                    std::size_t budget, RgbPicture& storage)
{
    const int present = rowsPresent(size, layout);
    requireBudget(size, static_cast<std::size_t>(layout.width) * (present + 1) * 3, budget);
    storage.reshape(layout.width, present + 1, kMissingGrey);
    decodePlain(data, size, layout, PixelForm(data, layout), storage, [](int r) { return r; });
    PixelRows rows;
    rows.width = layout.width;
    rows.height = layout.height;
    rows.rows.assign(static_cast<std::size_t>(layout.height), storage.row(present));
    for (int r = 0; r < present; ++r)
        rows.rows[static_cast<std::size_t>(pictureRow(layout, r))] = storage.row(r);
    return rows;
}

// Plain 24-bit rows are already 8 bits a channel; only their order differs from the picture's.
bool storedRowsUsable(std::size_t size, const BitmapLayout& layout)
{
    return layout.compression == kPlain && layout.bitCount == 24 &&
           storedRowBytes(layout) * layout.height <= size - layout.pixelStart;
}

void noteCutShort(std::size_t size, const BitmapLayout& layout, std::string* warning)
{
    if (warning != nullptr && isCutShort(size, layout))
        *warning = text::kBitmapCutShort;
}

// The three ways rows() hands out a picture, and the rows of storage each takes.
enum class RowSource { AsStored, PresentRows, WholePicture };

RowSource rowSourceOf(std::size_t size, const BitmapLayout& layout)
{
    if (storedRowsUsable(size, layout))
        return RowSource::AsStored;
    return isCutShort(size, layout) ? RowSource::PresentRows : RowSource::WholePicture;
}

std::size_t storageRows(RowSource source, std::size_t size, const BitmapLayout& layout)
{
    switch (source) {
    case RowSource::AsStored:
        return 0;
    case RowSource::PresentRows:
        return static_cast<std::size_t>(rowsPresent(size, layout)) + 1;
    case RowSource::WholePicture:
        break;
    }
    return static_cast<std::size_t>(layout.height);
}

PixelRows storedRows(const std::uint8_t* data, const BitmapLayout& layout)
{
    PixelRows rows;
    rows.width = layout.width;
    rows.height = layout.height;
    rows.order = ChannelOrder::Bgr;
    rows.rows.resize(static_cast<std::size_t>(layout.height));
    const std::uint64_t rowBytes = storedRowBytes(layout);
    for (int r = 0; r < layout.height; ++r)
        rows.rows[static_cast<std::size_t>(pictureRow(layout, r))] =
            data + layout.pixelStart + r * rowBytes;
    return rows;
}

}  // namespace

BitmapFile::BitmapFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size)
{
    if (size > 0)
        layout_ = readBitmapLayout(data, size);
}

RgbPicture BitmapFile::picture(std::size_t budget, std::string* warning) const
{
    RgbPicture picture;
    if (size_ == 0)
        return picture;
    decodePicture(data_, size_, layout_, budget, picture);
    noteCutShort(size_, layout_, warning);
    return picture;
}

PixelRows BitmapFile::rows(RgbPicture& storage, std::size_t budget, std::string* warning) const
{
    if (size_ == 0)
        return {};
    const RowSource source = rowSourceOf(size_, layout_);
    if (source == RowSource::AsStored)
        return storedRows(data_, layout_);
    noteCutShort(size_, layout_, warning);
    if (source == RowSource::PresentRows)
        return shortRows(data_, size_, layout_, budget, storage);
    decodePicture(data_, size_, layout_, budget, storage);
    return rowsOf(storage);
}

BitmapProfile BitmapFile::profile() const
{
    BitmapProfile profile;
    if (size_ == 0 || !layout_.embeddedProfile || layout_.profileSize == 0)
        return profile;
    if (layout_.profileStart > size_ || layout_.profileSize > size_ - layout_.profileStart) {
        profile.outsideFile = true;
        return profile;
    }
    profile.data = data_ + layout_.profileStart;
    profile.size = static_cast<std::size_t>(layout_.profileSize);
    return profile;
}

std::size_t BitmapFile::storageBytes() const
{
    if (size_ == 0)
        return 0;
    return storageRows(rowSourceOf(size_, layout_), size_, layout_) *
           static_cast<std::size_t>(layout_.width) * 3;
}

RgbPicture readBitmap(const std::uint8_t* data, std::size_t size, std::size_t budget,
                      std::string* warning)
{
    return BitmapFile(data, size).picture(budget, warning);
}

PixelRows readBitmapRows(const std::uint8_t* data, std::size_t size, RgbPicture& storage,
                         std::size_t budget, std::string* warning)
{
    return BitmapFile(data, size).rows(storage, budget, warning);
}

}  // namespace druvenke
