#include "conversion/bmp/bitmap_layout.h"

#include <algorithm>

#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOs2InfoHeaderSize = 64;
// From version 2 on, the info header holds the masks itself, right after its first 40 bytes.
constexpr std::uint32_t kHeaderWithMasksSize = 52;
constexpr std::size_t kMasksSize = 12;
// Version 5 adds a colour profile: its kind, and where it lies from the info header's start.
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::size_t kColourSpaceAt = 56;
constexpr std::size_t kProfileOffsetAt = 112;
constexpr std::size_t kProfileSizeAt = 116;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // "MBED"
constexpr std::int64_t kMaxSide = 65500;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

// An RLE code of two bytes paints at most 255 pixels, so real files hold at least a byte for
// every 128 pixels. A picture of more than 512 pixels a byte of data, and more than the
// pixels anyone could mind decoding, is no real file: its cost would not follow its size.
constexpr std::uint64_t kRlePixelsPerByte = 512;
constexpr std::uint64_t kRleFreePixels = std::uint64_t{1} << 22;

[[noreturn]] void notValid()
{
    throw ConversionError(text::kBitmapNotValid);
}

[[noreturn]] void streamRead()
{
    throw ConversionError(text::kStreamRead);
}

bool readableForm(int bitCount, std::uint32_t compression, std::uint32_t headerSize)
{
    switch (compression) {
    case kPlain:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
               bitCount == 24 || bitCount == 32;
    case kRle8:
        return bitCount == 8;
    case kRle4:
        return bitCount == 4;
    case kBitFields:
        return (bitCount == 16 || bitCount == 32) && headerSize != kOs2InfoHeaderSize;
    default:
        return false;
    }
}

std::array<std::uint32_t, 3> plainMasks(int bitCount)
{
    if (bitCount == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

}  // namespace

BitmapLayout readBitmapLayout(const std::uint8_t* data, std::size_t size)
{
    if (size < kFileHeaderSize)
        streamRead();
    if (data[0] != 'B' || data[1] != 'M')
        notValid();
    if (size < kFileHeaderSize + 4)
        streamRead();
    const std::uint8_t* info = data + kFileHeaderSize;
    const std::uint32_t headerSize = le32(info);
    const bool core = headerSize == kCoreHeaderSize;
    if (!core && headerSize < kInfoHeaderSize)
        notValid();
    if (headerSize > size - kFileHeaderSize)
        streamRead();

    BitmapLayout layout;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planes = 0;
    std::uint32_t usedColours = 0;
    if (core) {
        width = le16(info + 4);
        height = le16(info + 6);
        planes = le16(info + 8);
        layout.bitCount = le16(info + 10);
        layout.entrySize = 3;
    } else {
        width = static_cast<std::int32_t>(le32(info + 4));
        height = static_cast<std::int32_t>(le32(info + 8));
        planes = le16(info + 12);
        layout.bitCount = le16(info + 14);
        layout.compression = le32(info + 16);
        usedColours = le32(info + 32);
    }
    if (planes != 1 || !readableForm(layout.bitCount, layout.compression, headerSize))
        notValid();
    layout.topDown = height < 0;
    height = layout.topDown ? -height : height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels)
        notValid();
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    std::size_t tableStart = kFileHeaderSize + headerSize;
    layout.masks = plainMasks(layout.bitCount);
    if (layout.compression == kBitFields) {
        const std::uint8_t* masks = info + kInfoHeaderSize;
        if (headerSize < kHeaderWithMasksSize) {
            if (size - tableStart < kMasksSize)
                streamRead();
            masks = data + tableStart;
            tableStart += kMasksSize;
        }
        layout.masks = {le32(masks), le32(masks + 4), le32(masks + 8)};
    }

    // True-colour files may carry a colour table too (a hint for palette displays): skipped.
    std::uint64_t entries = usedColours;
    if (entries == 0 && layout.bitCount <= 8)
        entries = std::uint64_t{1} << layout.bitCount;
    const std::uint64_t tableEnd = tableStart + entries * layout.entrySize;
    if (tableEnd > size)
        streamRead();
    layout.tableStart = tableStart;
    layout.tableEntries = static_cast<std::size_t>(entries);

    if (headerSize >= kV5HeaderSize && le32(info + kColourSpaceAt) == kProfileEmbedded) {
        layout.embeddedProfile = true;
        layout.profileStart = kFileHeaderSize + std::uint64_t{le32(info + kProfileOffsetAt)};
        layout.profileSize = le32(info + kProfileSizeAt);
    }

    const std::uint32_t offset = le32(data + 10);
    layout.pixelStart =
        offset >= tableEnd && offset < size ? offset : static_cast<std::size_t>(tableEnd);
    const bool rle = layout.compression == kRle8 || layout.compression == kRle4;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width * height);
    if (rle && pixels > std::max(kRleFreePixels, (size - layout.pixelStart) * kRlePixelsPerByte))
        throw ConversionError(text::kBitmapTooShort);
    return layout;
}

}  // namespace druvenke
