/*
 * Builds Windows bitmap files byte by byte for the reader's tests. encodeBitmap collects a palette
 * for forms of 8 bits or fewer and turns each row into packed indices, BGR bytes, masked pixels or
 * RLE runs. It hands those bytes to bitmapWithData, which writes the file header, info header,
 * masks and colour table in front of them. Rows are produced in stored order, and pictureRow maps
 * each one back to a picture row. get32, set16 and set32 read and patch little-endian fields; the
 * profile helpers use them to retarget a finished version-5 file.
 */
#include "tests/support/bitmap_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace druvenke::test {
namespace {

// Masks are red, green, blue in that order; maskedPixel needs each one contiguous and non-zero, so
// kNone goes only with palette or 24-bit forms.
constexpr std::array<std::uint32_t, 3> k555 = {0x7C00, 0x03E0, 0x001F};
constexpr std::array<std::uint32_t, 3> k565 = {0xF800, 0x07E0, 0x001F};
constexpr std::array<std::uint32_t, 3> k888 = {0xFF0000, 0x00FF00, 0x0000FF};
constexpr std::array<std::uint32_t, 3> k10BitRedLow = {0x000003FF, 0x000FFC00, 0x3FF00000};
constexpr std::array<std::uint32_t, 3> k332 = {0xE0, 0x1C, 0x03};
constexpr std::array<std::uint32_t, 3> kNone = {};

// Bits outside the masks are set in every 16- and 32-bit pixel: the reader must ignore them.
constexpr std::uint32_t kJunkBits = 0xA5A5A5A5;

constexpr Rgb kColours[8] = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255},   {255, 255, 255},
                             {0, 0, 0},   {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// Bitmap fields are little-endian, low byte first; append32 writes two such halves.
void append16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void append32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    append16(out, v & 0xFFFF);
    append16(out, v >> 16);
}

void appendMasks(std::vector<std::uint8_t>& out, const std::array<std::uint32_t, 3>& masks)
{
    for (std::uint32_t mask : masks)
        append32(out, mask);
}

Rgb pixelAt(const RgbPicture& picture, int x, int y)
{
    const std::uint8_t* p = picture.row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// Lists colours in order of first appearance, using a linear search. Throws when the picture holds
// more than most colours, e.g. a third colour for a 1-bit form, where most is 2.
std::vector<Rgb> coloursIn(const RgbPicture& picture, std::size_t most)
{
    std::vector<Rgb> palette;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (std::find(palette.begin(), palette.end(), pixelAt(picture, x, y)) == palette.end())
                palette.push_back(pixelAt(picture, x, y));
    if (palette.size() > most)
        throw std::invalid_argument("too many colours for the form");
    return palette;
}

// The palette came from coloursIn on the same picture, so the colour is always found and the index
// is below the palette's size.
unsigned indexAt(const std::vector<Rgb>& palette, const RgbPicture& picture, int x, int y)
{
    return static_cast<unsigned>(std::find(palette.begin(), palette.end(), pixelAt(picture, x, y)) -
                                 palette.begin());
}

// Each channel is scaled from 0–255 to its mask's span with rounding and shifted into place; bits
// outside every mask take kJunkBits. With k565 green the shift is 5 and the span 63, so 255 gives
// (255*63+127)/255 = 63 and 0 gives 0.
std::uint32_t maskedPixel(const Rgb& colour, const std::array<std::uint32_t, 3>& masks)
{
    std::uint32_t value = kJunkBits & ~(masks[0] | masks[1] | masks[2]);
    for (int c = 0; c < 3; ++c) {
        const int shift = __builtin_ctz(masks[c]);
        const std::uint32_t span = masks[c] >> shift;
        value |= (colour[c] * span + 127) / 255 << shift;
    }
    return value;
}

// Bottom-up files store the picture's last row first: with height 4, stored row 0 is picture row
// 3.
int pictureRow(const BitmapForm& form, int height, int storedRow)
{
    return form.topDown ? storedRow : height - 1 - storedRow;
}

std::vector<std::uint8_t> plainRows(const RgbPicture& picture, const BitmapForm& form,
                                    const std::vector<Rgb>& palette)
{
    const int bits = form.bitCount;
    // Rows pad to a multiple of 4 bytes: 5 pixels at 24 bits need 15 bytes and take 16; at 4 bits
    // their 20 bits take 4 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) * bits + 31) / 32 * 4;
    std::vector<std::uint8_t> data;
    for (int r = 0; r < picture.height; ++r) {
        const int y = pictureRow(form, picture.height, r);
        std::vector<std::uint8_t> row;
        // Index rows are sized up front so that bits can be ORed in; wider rows grow by appending
        // and are padded by the resize after the loop.
        if (bits <= 8)
            row.resize(rowBytes);
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = pixelAt(picture, x, y);
            if (bits <= 8) {
                // Indices pack from the high bits down: at 1 bit, x = 3 shifts by 8-1-3 = 4 within
                // byte 0.
                const int bit = x * bits;
                row[bit / 8] |= static_cast<std::uint8_t>(indexAt(palette, picture, x, y)
                                                          << (8 - bits - bit % 8));
            } else if (bits == 24) {
                row.insert(row.end(), {c[2], c[1], c[0]});
            } else if (bits == 16) {
                // Only the low 16 bits are stored, so junk above bit 15 is dropped.
                append16(row, maskedPixel(c, form.masks) & 0xFFFF);
            } else {
                append32(row, maskedPixel(c, form.masks));
            }
        }
        row.resize(rowBytes);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

// Runs of one index, an end-of-line after each row and an end-of-bitmap at the end.
std::vector<std::uint8_t> rleRows(const RgbPicture& picture, const BitmapForm& form,
                                  const std::vector<Rgb>& palette)
{
    std::vector<std::uint8_t> data;
    for (int r = 0; r < picture.height; ++r) {
        const int y = pictureRow(form, picture.height, r);
        for (int x = 0; x < picture.width;) {
            const unsigned index = indexAt(palette, picture, x, y);
            int run = 1;
            // Runs stop at the row's end or at 255, the most a count byte holds: a 600-pixel row
            // of one index becomes runs of 255, 255 and 90.
            while (x + run < picture.width && run < 255 &&
                   indexAt(palette, picture, x + run, y) == index)
                ++run;
            data.push_back(static_cast<std::uint8_t>(run));
            // At 4 bits a run's byte holds two alternating indices; repeating the index in both
            // nibbles makes every pixel of the run the same.
            const unsigned stored = form.bitCount == 4 ? index << 4 | index : index;
            data.push_back(static_cast<std::uint8_t>(stored));
            x += run;
        }
        // The escape 0,0 ends each row except the last, which gets 0,1, the end-of-bitmap,
        // instead.
        data.insert(data.end(), {0, static_cast<std::uint8_t>(r + 1 < picture.height ? 0 : 1)});
    }
    return data;
}

}  // namespace

const std::vector<BitmapForm>& everyBitmapForm()
{
    // Built on the first call and kept for the program's life. The fields are name, header size,
    // bit count, compression, masks and top-down. The plain 16- and 32-bit forms carry masks only
    // so that maskedPixel can lay out their pixels; bitmapWithData writes masks only for
    // compression 3.
    static const std::vector<BitmapForm> forms = {
        {"core-pal1", 12, 1, 0, kNone, false},
        {"core-pal4", 12, 4, 0, kNone, false},
        {"core-pal8", 12, 8, 0, kNone, false},
        {"core-24", 12, 24, 0, kNone, false},
        {"pal1-full-table", 40, 1, 0, kNone, false},
        {"pal4-full-table", 40, 4, 0, kNone, false},
        {"pal8-used-count", 40, 8, 0, kNone, false},
        {"rle4", 40, 4, 2, kNone, false},
        {"rle8", 40, 8, 1, kNone, false},
        {"16-plain-555-top-bit-set", 40, 16, 0, k555, false},
        {"16-bitfields-565", 40, 16, 3, k565, false},
        {"24", 40, 24, 0, kNone, false},
        {"32-plain-fourth-byte-set", 40, 32, 0, k888, false},
        {"32-bitfields-10-bit-red-low", 40, 32, 3, k10BitRedLow, false},
        {"os2v2-pal8", 64, 8, 0, kNone, false},
        {"os2v2-24", 64, 24, 0, kNone, false},
        {"v4-bitfields-565", 108, 16, 3, k565, false},
        {"v5-bitfields-16-332", 124, 16, 3, k332, false},
        {"v5-bitfields-32-888", 124, 32, 3, k888, false},
        {"v5-pal4", 124, 4, 0, kNone, false},
        {"pal1-top-down", 40, 1, 0, kNone, true},
        {"pal4-top-down", 40, 4, 0, kNone, true},
        {"pal8-top-down", 40, 8, 0, kNone, true},
        {"rle8-top-down", 40, 8, 1, kNone, true},
        {"16-bitfields-565-top-down", 40, 16, 3, k565, true},
        {"24-top-down", 40, 24, 0, kNone, true},
        {"32-plain-top-down", 40, 32, 0, k888, true},
        {"v5-24-top-down", 124, 24, 0, kNone, true},
    };
    return forms;
}

int coloursOf(const BitmapForm& form)
{
    return form.bitCount == 1 ? 2 : 8;
}

RgbPicture knownColours(int width, int height, int colours)
{
    RgbPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The colour index is (x + 3y + xy) mod colours: with 8 colours, (1,1) gives 5 and
            // (0,1) gives 3.
            const Rgb& c = kColours[(x + 3 * y + x * y) % colours];
            std::copy(c.begin(), c.end(), picture.row(y) + 3 * x);
        }
    return picture;
}

std::vector<std::uint8_t> encodeBitmap(const RgbPicture& picture, const BitmapForm& form)
{
    std::vector<Rgb> palette;
    // Only palette forms get a palette, capped at 2^bits entries.
    if (form.bitCount <= 8)
        palette = coloursIn(picture, std::size_t{1} << form.bitCount);
    const bool rle = form.compression == 1 || form.compression == 2;
    const std::vector<std::uint8_t> data =
        rle ? rleRows(picture, form, palette) : plainRows(picture, form, palette);
    return bitmapWithData(form, picture.width, picture.height, palette, data);
}

std::vector<std::uint8_t> endOfBitmapOnly(int bitCount)
{
    // Uses the named RLE form's header from everyBitmapForm; the pixel data is only the escape
    // 0,1.
    const char* name = bitCount == 8 ? "rle8" : "rle4";
    for (const BitmapForm& form : everyBitmapForm()) {
        if (std::string(name) != form.name)
            continue;
        if (bitCount == 8)
            return bitmapWithData(form, 16384, 16384, std::vector<Rgb>(256), {0, 1});
        return bitmapWithData(form, 65500, 4098, {Rgb{}}, {0, 1});
    }
    throw std::invalid_argument(name);
}

std::vector<std::uint8_t> bitmapWithData(const BitmapForm& form, int width, int height,
                                         const std::vector<Rgb>& palette,
                                         const std::vector<std::uint8_t>& data)
{
    const bool core = form.headerSize == 12;
    std::vector<Rgb> table = palette;
    // Tables pad to 2^bits below 8 bits and for the core header's 8 bits; 8-bit forms with longer
    // headers keep just the colours given.
    if (form.bitCount < 8 || (core && form.bitCount == 8))
        table.resize(std::size_t{1} << form.bitCount, Rgb{});
    // A 40-byte header has no room for masks, so bit-field masks follow it as 12 extra bytes;
    // version 4 and 5 headers hold them inside.
    const bool masksAfterHeader = form.compression == 3 && form.headerSize < 52;
    // Pixels start after the 14-byte file header, the info header, any masks and the table, at 3
    // bytes an entry for core or 4 otherwise. pal4-full-table gives 14 + 40 + 16*4 = 118, and
    // 16-bitfields-565 gives 14 + 40 + 12 = 66.
    const std::size_t pixelStart =
        14 + form.headerSize + (masksAfterHeader ? 12 : 0) + table.size() * (core ? 3 : 4);

    std::vector<std::uint8_t> out = {'B', 'M'};
    append32(out, static_cast<std::uint32_t>(pixelStart + data.size()));
    // Both reserved 16-bit fields written as one 32-bit zero.
    append32(out, 0);
    append32(out, static_cast<std::uint32_t>(pixelStart));
    append32(out, static_cast<std::uint32_t>(form.headerSize));
    if (core) {
        // The core header's width, height, planes and bit count are 16 bits each.
        append16(out, static_cast<std::uint32_t>(width));
        append16(out, static_cast<std::uint32_t>(height));
        append16(out, 1);
        append16(out, static_cast<std::uint32_t>(form.bitCount));
    } else {
        append32(out, static_cast<std::uint32_t>(width));
        // A negative height marks a top-down file.
        append32(out, static_cast<std::uint32_t>(form.topDown ? -height : height));
        append16(out, 1);
        append16(out, static_cast<std::uint32_t>(form.bitCount));
        append32(out, static_cast<std::uint32_t>(form.compression));
        append32(out, static_cast<std::uint32_t>(data.size()));
        append32(out, 2835);
        append32(out, 2835);
        // The used-colours field is non-zero only for palette forms whose table is short of
        // 2^bits, e.g. 5 for an 8-bit picture of 5 colours; 0 stands for a full table.
        const bool fullTable = table.size() == (std::size_t{1} << std::min(form.bitCount, 8));
        const bool usedCount = form.bitCount <= 8 && !fullTable;
        append32(out, usedCount ? static_cast<std::uint32_t>(table.size()) : 0);
        append32(out, 0);
        // Version 4 and 5 headers keep the masks right after their first 40 bytes.
        if (form.compression == 3 && !masksAfterHeader)
            appendMasks(out, form.masks);
        // Zero-fills whatever part of a longer header was not written, such as the rest of a
        // version-5 header; at 40 bytes it changes nothing.
        out.resize(14 + form.headerSize, 0);
    }
    if (masksAfterHeader)
        appendMasks(out, form.masks);
    for (const Rgb& c : table) {
        // Table entries are blue, green, red, with a fourth zero byte except in core files.
        out.insert(out.end(), {c[2], c[1], c[0]});
        if (!core)
            out.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Reads little-endian; at() throws std::out_of_range past the end, as in set16.
std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | bytes.at(at + i);
    return value;
}

void set16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void set32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    set16(bytes, at, static_cast<std::uint16_t>(value));
    set16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

namespace {

// The version-5 header's colour space field and where its profile lies, from the header's
// start; the values of the colour space field.
constexpr std::size_t kV5ColourSpace = 14 + 56;
constexpr std::size_t kV5ProfileOffset = 14 + 112;
constexpr std::size_t kV5ProfileSize = 14 + 116;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // "MBED"
constexpr std::uint32_t kProfileLinked = 0x4C494E4B;    // "LINK"

std::vector<std::uint8_t> withProfileData(std::vector<std::uint8_t> bitmap, std::uint32_t kind,
                                          const std::vector<std::uint8_t>& data)
{
    // Only a header of at least 124 bytes has the colour space and profile fields.
    if (get32(bitmap, at::kHeaderSize) < 124)
        throw std::invalid_argument("a profile needs a version-5 header");
    set32(bitmap, kV5ColourSpace, kind);
    // The profile offset counts from the info header's start at byte 14, and the profile goes
    // after everything already in the file.
    set32(bitmap, kV5ProfileOffset, static_cast<std::uint32_t>(bitmap.size() - 14));
    set32(bitmap, kV5ProfileSize, static_cast<std::uint32_t>(data.size()));
    bitmap.insert(bitmap.end(), data.begin(), data.end());
    // The file-size field at offset 2 must grow with the appended data.
    set32(bitmap, 2, static_cast<std::uint32_t>(bitmap.size()));
    return bitmap;
}

}  // namespace

std::vector<std::uint8_t> withEmbeddedProfile(std::vector<std::uint8_t> bitmap,
                                              const std::vector<std::uint8_t>& profile)
{
    return withProfileData(std::move(bitmap), kProfileEmbedded, profile);
}

std::vector<std::uint8_t> withLinkedProfile(std::vector<std::uint8_t> bitmap,
                                            const std::string& path)
{
    // A linked profile's data is the file name with a closing zero byte.
    std::vector<std::uint8_t> name(path.begin(), path.end());
    name.push_back(0);
    return withProfileData(std::move(bitmap), kProfileLinked, name);
}

}  // namespace druvenke::test
