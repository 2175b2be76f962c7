#include "conversion/heif/declared_pictures.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "conversion/heif/coded_size.h"
#include "conversion/heif/heif_items.h"

namespace druvenke {
namespace {

std::uint64_t bigEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// A grid's or an overlay's output size, after skip bytes of the record; 16-bit sizes, or
// 32-bit ones when the flags' lowest bit is set.
std::uint64_t canvasPixels(const std::vector<std::uint8_t>& record, std::size_t skip)
{
    if (record.size() < 2)
        return 0;
    const int side = (record[1] & 1) != 0 ? 4 : 2;
    if (record.size() < skip + 2 * static_cast<std::size_t>(side))
        return 0;
    return bigEndian(record.data() + skip, side) * bigEndian(record.data() + skip + side, side);
}

constexpr std::size_t kGridSizesAt = 4;         // version, flags, rows, columns
constexpr std::size_t kOverlaySizesAt = 2 + 8;  // version, flags, the fill's four samples
constexpr std::size_t kHvccArraysAt = 22;

// Every property of that type the item has: libheif takes one of them.
std::vector<const HeifBox*> propertiesOf(const HeifItems& file, const HeifItem& item,
                                         const char* type)
{
    std::vector<const HeifBox*> found;
    for (const std::size_t index : item.properties) {
        if (index < file.properties.size() && file.properties[index].type == type)
            found.push_back(&file.properties[index]);
    }
    return found;
}

// The parameter sets of an hvcC box, as a stream of 4-byte-length NAL units, as libheif puts
// them before the item's own data.
std::vector<std::uint8_t> hvccStream(const HeifBox& hvcc)
{
    std::vector<std::uint8_t> stream;
    std::size_t at = kHvccArraysAt;
    if (at >= hvcc.size)
        return stream;
    const int arrays = hvcc.body[at++];
    for (int a = 0; a < arrays && hvcc.size - at >= 3; ++a) {
        const std::size_t units = bigEndian(hvcc.body + at + 1, 2);
        at += 3;
        for (std::size_t u = 0; u < units && hvcc.size - at >= 2; ++u) {
            const std::size_t length = bigEndian(hvcc.body + at, 2);
            at += 2;
            if (length > hvcc.size - at)
                return stream;
            for (int shift = 24; shift >= 0; shift -= 8)
                stream.push_back(static_cast<std::uint8_t>(length >> shift));
            stream.insert(stream.end(), hvcc.body + at, hvcc.body + at + length);
            at += length;
        }
    }
    return stream;
}

std::uint64_t codedPixels(const HeifItems& file, const HeifItem& item)
{
    const std::vector<std::uint8_t> data = item.data();
    if (item.type == "hvc1") {
        std::uint64_t largest = largestHevcPicture(data.data(), data.size());
        for (const HeifBox* hvcc : propertiesOf(file, item, "hvcC")) {
            const std::vector<std::uint8_t> sets = hvccStream(*hvcc);
            largest = std::max(largest, largestHevcPicture(sets.data(), sets.size()));
        }
        return largest;
    }
    std::uint64_t largest = largestAv1Picture(data.data(), data.size());
    for (const HeifBox* av1c : propertiesOf(file, item, "av1C")) {
        if (av1c->size > 4)
            largest = std::max(largest, largestAv1Picture(av1c->body + 4, av1c->size - 4));
    }
    return largest;
}

}  // namespace

std::uint64_t largestDeclaredPicture(const std::uint8_t* file, std::size_t size)
{
    const HeifItems items = readHeifItems(file, size);
    if (items.dataOutOfProportion)
        return std::numeric_limits<std::uint64_t>::max();
    std::uint64_t canvas = 0;
    std::uint64_t frame = 0;
    std::uint64_t tiles = 0;
    for (const HeifItem& item : items.items) {
        if (item.type == "grid") {
            const std::vector<std::uint8_t> record = item.data();
            canvas = std::max(canvas, canvasPixels(record, kGridSizesAt));
            if (record.size() >= kGridSizesAt)
                tiles = std::max<std::uint64_t>(tiles, (record[2] + 1) * (record[3] + 1));
        } else if (item.type == "iovl") {
            canvas = std::max(canvas, canvasPixels(item.data(), kOverlaySizesAt));
        } else if (item.type == "hvc1" || item.type == "av01") {
            frame = std::max(frame, codedPixels(items, item));
        }
    }
    // libheif decodes a grid's tiles one by one, each whole, whatever part of it the canvas
    // shows: a few tiles named over and over cost as much as one picture of them all.
    return std::max({canvas, frame, tiles * frame});
}

}  // namespace druvenke
