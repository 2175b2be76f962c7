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

constexpr std::size_t kGridSizesAt = 4;          // version, flags, rows, columns
constexpr std::size_t kOverlaySizesAt = 2 + 8;   // version, flags, the fill's four samples
constexpr std::size_t kHvccArraysAt = 22;

const HeifBox* propertyOf(const HeifItems& file, const HeifItem& item, const char* type)
{
    for (const std::size_t index : item.properties) {
        if (index < file.properties.size() && file.properties[index].type == type)
            return &file.properties[index];
    }
    return nullptr;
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
        const HeifBox* hvcc = propertyOf(file, item, "hvcC");
        const std::vector<std::uint8_t> sets = hvcc ? hvccStream(*hvcc) : std::vector<std::uint8_t>();
        return std::max(largestHevcPicture(sets.data(), sets.size()),
                        largestHevcPicture(data.data(), data.size()));
    }
    const HeifBox* av1c = propertyOf(file, item, "av1C");
    const std::uint64_t configured =
        av1c && av1c->size > 4 ? largestAv1Picture(av1c->body + 4, av1c->size - 4) : 0;
    return std::max(configured, largestAv1Picture(data.data(), data.size()));
}

}  // namespace

std::uint64_t largestDeclaredPicture(const std::uint8_t* file, std::size_t size)
{
    const HeifItems items = readHeifItems(file, size);
    if (items.dataOutOfProportion)
        return std::numeric_limits<std::uint64_t>::max();
    std::uint64_t largest = 0;
    for (const HeifItem& item : items.items) {
        std::uint64_t pixels = 0;
        if (item.type == "grid")
            pixels = canvasPixels(item.data(), kGridSizesAt);
        else if (item.type == "iovl")
            pixels = canvasPixels(item.data(), kOverlaySizesAt);
        else if (item.type == "hvc1" || item.type == "av01")
            pixels = codedPixels(items, item);
        largest = std::max(largest, pixels);
    }
    return largest;
}

}  // namespace druvenke
