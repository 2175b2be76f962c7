#include "conversion/heif/heif_items.h"

#include <algorithm>
#include <unordered_map>

namespace druvenke {
namespace {

// Big-endian reads within a range; a read past its end reads zeros and marks the range bad.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint64_t number(int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | (at_ < size_ ? data_[at_++] : (bad_ = true, 0));
        return value;
    }
    std::string fourcc()
    {
        std::string type;
        for (int i = 0; i < 4; ++i)
            type += static_cast<char>(number(1));
        return type;
    }
    void skip(std::size_t count)
    {
        at_ = count > size_ - std::min(at_, size_) ? (bad_ = true, size_) : at_ + count;
    }
    std::size_t left() const { return size_ - at_; }
    const std::uint8_t* here() const { return data_ + at_; }
    bool bad() const { return bad_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool bad_ = false;
};

std::vector<HeifBox> boxesIn(const std::uint8_t* data, std::size_t size)
{
    std::vector<HeifBox> boxes;
    Reader reader(data, size);
    while (reader.left() >= 8) {
        const std::uint8_t* start = reader.here();
        const std::size_t available = reader.left();
        std::uint64_t length = reader.number(4);
        HeifBox box;
        box.type = reader.fourcc();
        std::size_t header = 8;
        if (length == 1) {
            length = reader.number(8);
            header = 16;
        } else if (length == 0) {
            length = available;
        }
        if (reader.bad() || length < header || length > available)
            break;
        box.body = start + header;
        box.size = static_cast<std::size_t>(length) - header;
        box.header = header;
        boxes.push_back(box);
        reader.skip(box.size);
    }
    return boxes;
}

const HeifBox* find(const std::vector<HeifBox>& boxes, const char* type)
{
    const auto found = std::find_if(boxes.begin(), boxes.end(),
                                    [type](const HeifBox& box) { return box.type == type; });
    return found != boxes.end() ? &*found : nullptr;
}

// A full box's body after its version and flags.
std::vector<HeifBox> childrenOfFullBox(const HeifBox& box)
{
    return box.size < 4 ? std::vector<HeifBox>() : boxesIn(box.body + 4, box.size - 4);
}

// Items by id: a file may list many, and each list names them again.
class ItemIndex {
public:
    explicit ItemIndex(std::vector<HeifItem>& items) : items_(items)
    {
        for (std::size_t i = 0; i < items.size(); ++i)
            positions_.emplace(items[i].id, i);
    }
    HeifItem* find(std::uint32_t id) const
    {
        const auto found = positions_.find(id);
        return found != positions_.end() ? &items_[found->second] : nullptr;
    }

private:
    std::vector<HeifItem>& items_;
    std::unordered_map<std::uint32_t, std::size_t> positions_;
};

std::vector<HeifItem> itemsOf(const HeifBox& iinf)
{
    std::vector<HeifItem> items;
    Reader header(iinf.body, iinf.size);
    const int version = static_cast<int>(header.number(1));
    header.skip(3);
    header.number(version == 0 ? 2 : 4);  // the count, which the boxes themselves give
    for (const HeifBox& infe : boxesIn(header.here(), header.left())) {
        Reader reader(infe.body, infe.size);
        const int infeVersion = static_cast<int>(reader.number(1));
        reader.skip(3);
        if (infe.type != "infe" || infeVersion < 2)
            continue;
        HeifItem item;
        item.id = static_cast<std::uint32_t>(reader.number(infeVersion == 2 ? 2 : 4));
        reader.skip(2);  // protection
        item.type = reader.fourcc();
        if (!reader.bad())
            items.push_back(std::move(item));
    }
    return items;
}

struct Location {
    const std::uint8_t* file;
    std::size_t fileSize;
    const HeifBox* idat;
};

// libheif 1.15 reads an extent of the idat box as far as the box's size counted with its
// header, so up to a header's length past its data, and leaves out one that reaches further
// rather than fail the item.
void placeIdatExtent(const Location& where, std::uint64_t offset, std::uint64_t length,
                     std::vector<HeifExtent>& extents)
{
    const HeifBox& idat = *where.idat;
    const auto toFileEnd = static_cast<std::size_t>(where.file + where.fileSize - idat.body);
    const std::size_t reach = std::min(idat.size + idat.header, toFileEnd);
    if (offset <= reach && length <= reach - offset)
        extents.push_back({idat.body + offset, static_cast<std::size_t>(length)});
}

// The extent's bytes; false when the item cannot be read, as libheif would not read it.
bool placeExtent(const Location& where, int method, std::uint64_t offset, std::uint64_t length,
                 std::vector<HeifExtent>& extents)
{
    if (method == 1) {
        if (where.idat == nullptr)
            return false;
        placeIdatExtent(where, offset, length, extents);
        return true;
    }
    if (offset > where.fileSize)
        return false;
    if (length == 0)
        length = where.fileSize - offset;  // to the end
    if (length > where.fileSize - offset)
        return false;
    extents.push_back({where.file + offset, static_cast<std::size_t>(length)});
    return true;
}

// Real files give each item bytes of its own, so their data add up to at most the file; a
// grid whose identical tiles share their coded bytes may add up to a few times more.
std::uint64_t dataLimitFor(std::size_t fileSize)
{
    return 16 * static_cast<std::uint64_t>(fileSize) + (std::uint64_t{16} << 20);
}

std::uint64_t lengthOf(const std::vector<HeifExtent>& extents)
{
    std::uint64_t length = 0;
    for (const HeifExtent& extent : extents)
        length += extent.size;
    return length;
}

// Places each item's data, and tells whether the items' data stay in proportion to the file.
bool readLocations(const HeifBox& iloc, const Location& where, const ItemIndex& items)
{
    std::uint64_t total = 0;
    Reader reader(iloc.body, iloc.size);
    const int version = static_cast<int>(reader.number(1));
    reader.skip(3);
    const int sizes = static_cast<int>(reader.number(1));
    const int more = static_cast<int>(reader.number(1));
    // libheif 1.15 reads only 4- and 8-byte fields here, and indices from version 2 on; a
    // field of another size it takes as 0, reading nothing.
    const auto field = [&reader](int bytes) {
        return bytes == 4 || bytes == 8 ? reader.number(bytes) : 0;
    };
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const int indexSize = version >= 2 ? more & 15 : 0;
    const std::uint64_t count = reader.number(version < 2 ? 2 : 4);
    for (std::uint64_t i = 0; i < count && !reader.bad(); ++i) {
        const auto id = static_cast<std::uint32_t>(reader.number(version < 2 ? 2 : 4));
        const int method = version >= 1 ? static_cast<int>(reader.number(2) & 15) : 0;
        reader.skip(2);  // the data reference
        const std::uint64_t base = field(baseSize);
        const std::uint64_t extentCount = reader.number(2);
        HeifItem* item = items.find(id);
        bool placed = item != nullptr && method <= 1;
        std::vector<HeifExtent> extents;
        for (std::uint64_t e = 0; e < extentCount && !reader.bad(); ++e) {
            field(indexSize);
            const std::uint64_t offset = field(offsetSize);
            const std::uint64_t length = field(lengthSize);
            placed = placed && base + offset >= base &&
                     placeExtent(where, method, base + offset, length, extents);
        }
        if (!placed || reader.bad())
            continue;
        const std::uint64_t length = lengthOf(extents);
        total += length;
        if (length > where.fileSize || total > dataLimitFor(where.fileSize))
            return false;
        item->extents = std::move(extents);
    }
    return true;
}

void readAssociations(const HeifBox& ipma, const ItemIndex& items)
{
    Reader reader(ipma.body, ipma.size);
    const int version = static_cast<int>(reader.number(1));
    const bool wideIndex = (reader.number(3) & 1) != 0;
    const std::uint64_t count = reader.number(4);
    for (std::uint64_t i = 0; i < count && !reader.bad(); ++i) {
        const auto id = static_cast<std::uint32_t>(reader.number(version < 1 ? 2 : 4));
        const std::uint64_t associations = reader.number(1);
        HeifItem* item = items.find(id);
        for (std::uint64_t a = 0; a < associations && !reader.bad(); ++a) {
            const std::uint64_t index =
                reader.number(wideIndex ? 2 : 1) & (wideIndex ? 0x7FFF : 0x7F);
            if (item != nullptr && index > 0)
                item->properties.push_back(static_cast<std::size_t>(index - 1));
        }
    }
}

}  // namespace

std::vector<std::uint8_t> HeifItem::data() const
{
    std::vector<std::uint8_t> bytes;
    for (const HeifExtent& extent : extents)
        bytes.insert(bytes.end(), extent.data, extent.data + extent.size);
    return bytes;
}

HeifItems readHeifItems(const std::uint8_t* file, std::size_t size)
{
    HeifItems result;
    const std::vector<HeifBox> top = boxesIn(file, size);
    const HeifBox* meta = find(top, "meta");
    if (meta == nullptr)
        return result;
    const std::vector<HeifBox> boxes = childrenOfFullBox(*meta);
    const HeifBox* iinf = find(boxes, "iinf");
    if (iinf == nullptr)
        return result;
    result.items = itemsOf(*iinf);
    const ItemIndex index(result.items);
    if (const HeifBox* iloc = find(boxes, "iloc"))
        result.dataOutOfProportion =
            !readLocations(*iloc, {file, size, find(boxes, "idat")}, index);
    if (const HeifBox* iprp = find(boxes, "iprp")) {
        const std::vector<HeifBox> properties = boxesIn(iprp->body, iprp->size);
        if (const HeifBox* ipco = find(properties, "ipco"))
            result.properties = boxesIn(ipco->body, ipco->size);
        // libheif joins every ipma box's entries.
        for (const HeifBox& box : properties) {
            if (box.type == "ipma")
                readAssociations(box, index);
        }
    }
    return result;
}

}  // namespace druvenke
