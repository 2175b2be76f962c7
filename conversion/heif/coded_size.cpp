/*
 * Reads the picture size that HEVC sequence parameter sets and AV1 sequence headers declare and
 * turns it into a pixel count. largestHevcPicture walks NAL units behind 4-byte lengths, strips
 * emulation prevention bytes from each parameter set and parses it with BitReader.
 * largestAv1Picture walks OBUs and parses each sequence header in place. Both keep the largest
 * width times height, and a header that runs out of bytes counts as 0.
 */
#include "conversion/heif/coded_size.h"

#include <algorithm>
#include <vector>

namespace druvenke {
namespace {

// Reads bits most significant first; past the end it reads zeros and says so.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Builds the value one bit at a time, most significant first: over byte 0xA0, bits(3) gives
    // 101, which is 5. Counts above 32 would shift bits out of the result.
    std::uint32_t bits(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t byte = position_ / 8;
            const int bit = byte < size_ ? (data_[byte] >> (7 - position_ % 8)) & 1 : 0;
            overrun_ = overrun_ || byte >= size_;
            value = value << 1 | static_cast<std::uint32_t>(bit);
            ++position_;
        }
        return value;
    }

    // Moves without checking the end; overrun() notices a skip past it afterwards.
    void skip(std::size_t count) { position_ += count; }

    // Exp-Golomb, as HEVC codes sizes; AV1's uvlc is the same code.
    std::uint32_t golomb()
    {
        int zeros = 0;
        while (bits(1) == 0) {
            if (++zeros == 32 || overrun_)
                return 0xFFFFFFFFu;
        }
        return ((std::uint32_t{1} << zeros) - 1) + bits(zeros);
    }

    // The position check catches skips past the end, which read nothing and so set no flag.
    bool overrun() const { return overrun_ || position_ > size_ * 8; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool overrun_ = false;
};

// A NAL unit's payload without the emulation prevention bytes (0x000003).
std::vector<std::uint8_t> rbspOf(const std::uint8_t* nal, std::size_t size)
{
    std::vector<std::uint8_t> rbsp;
    rbsp.reserve(size);
    int zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(nal[i]);
    }
    return rbsp;
}

// Skips 96 bits of general profile and level, then reads two presence flags per sub-layer. The
// flags are padded to eight pairs, then each sub-layer's 88 profile bits and 8 level bits follow
// when flagged; with 2 sub-layers that is 4 flag bits and 12 padding bits.
void skipProfileTierLevel(BitReader& reader, int subLayers)
{
    reader.skip(88 + 8);  // the general profile and level
    std::vector<std::pair<bool, bool>> present(static_cast<std::size_t>(subLayers));
    for (auto& [profile, level] : present) {
        profile = reader.bits(1) != 0;
        level = reader.bits(1) != 0;
    }
    if (subLayers > 0)
        reader.skip(2 * static_cast<std::size_t>(8 - subLayers));
    for (const auto& [profile, level] : present)
        reader.skip((profile ? 88 : 0) + (level ? 8 : 0));
}

std::uint64_t spsPicture(const std::uint8_t* nal, std::size_t size)
{
    const std::vector<std::uint8_t> rbsp = rbspOf(nal, size);
    BitReader reader(rbsp.data(), rbsp.size());
    reader.skip(16 + 4);  // the NAL header, the video parameter set
    const int subLayers = static_cast<int>(reader.bits(3));
    reader.skip(1);
    skipProfileTierLevel(reader, subLayers);
    reader.golomb();           // the set's id
    if (reader.golomb() == 3)  // 4:4:4
        reader.skip(1);
    // Sizes are held in 64 bits so that their product cannot overflow; a failed golomb() gives all
    // ones, and the overrun check then yields 0.
    const std::uint64_t width = reader.golomb();
    const std::uint64_t height = reader.golomb();
    return reader.overrun() ? 0 : width * height;
}

constexpr int kSequenceParameterSet = 33;

// AV1's little-endian base-128 sizes.
bool readLeb128(const std::uint8_t* data, std::size_t size, std::size_t& at, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < 8; ++i) {
        if (at >= size)
            return false;
        const std::uint8_t byte = data[at++];
        value |= std::uint64_t{byte & 0x7Fu} << (7 * i);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

std::uint64_t sequenceHeaderPicture(const std::uint8_t* data, std::size_t size)
{
    BitReader reader(data, size);
    reader.skip(3 + 1);         // profile, still picture
    // A reduced header carries only one 5-bit level before the frame size.
    if (reader.bits(1) != 0) {  // a reduced still picture header
        reader.skip(5);
    } else {
        bool decoderModel = false;
        std::uint32_t delayBits = 0;
        if (reader.bits(1) != 0) {  // timing info
            reader.skip(32 + 32);
            if (reader.bits(1) != 0)
                reader.golomb();
            decoderModel = reader.bits(1) != 0;
            if (decoderModel) {
                delayBits = reader.bits(5) + 1;
                reader.skip(32 + 5 + 5);
            }
        }
        const bool displayDelay = reader.bits(1) != 0;
        const std::uint32_t points = reader.bits(5) + 1;
        // Each operating point has a 12-bit idc and a 5-bit level, with a tier bit only above
        // level 7.
        for (std::uint32_t i = 0; i < points && !reader.overrun(); ++i) {
            reader.skip(12);
            if (reader.bits(5) > 7)
                reader.skip(1);
            if (decoderModel && reader.bits(1) != 0)
                reader.skip(2 * static_cast<std::size_t>(delayBits) + 1);
            if (displayDelay && reader.bits(1) != 0)
                reader.skip(4);
        }
    }
    // Sizes are stored minus one in 1 to 16 bits: 12 bits holding 4095 give a width of 4096.
    const int widthBits = static_cast<int>(reader.bits(4)) + 1;
    const int heightBits = static_cast<int>(reader.bits(4)) + 1;
    const std::uint64_t width = std::uint64_t{reader.bits(widthBits)} + 1;
    const std::uint64_t height = std::uint64_t{reader.bits(heightBits)} + 1;
    return reader.overrun() ? 0 : width * height;
}

constexpr int kSequenceHeader = 1;

}  // namespace

std::uint64_t largestHevcPicture(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t largest = 0;
    std::size_t at = 0;
    while (size - at >= 4) {
        const std::size_t length = std::size_t{data[at]} << 24 | std::size_t{data[at + 1]} << 16 |
                                   std::size_t{data[at + 2]} << 8 | data[at + 3];
        at += 4;
        // A unit longer than what remains ends the walk. Because of this check, at never passes
        // size, so size - at cannot wrap.
        if (length > size - at)
            break;
        // The type is bits 1 to 6 of the first header byte; the length of at least 2 ensures the
        // two-byte header is there.
        if (length >= 2 && (data[at] >> 1 & 0x3F) == kSequenceParameterSet)
            largest = std::max(largest, spsPicture(data + at, length));
        at += length;
    }
    return largest;
}

std::uint64_t largestAv1Picture(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t largest = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t header = data[at++];
        // The header byte holds the OBU type in bits 3 to 6, the extension flag in bit 2 and the
        // has-size flag in bit 1.
        const int type = header >> 3 & 0x0F;
        if ((header & 0x04) != 0)  // the extension byte
            ++at;
        // Without a size field the OBU runs to the end of the data. min() covers an extension byte
        // that pushed at past size.
        std::uint64_t length = size - std::min(at, size);
        if ((header & 0x02) != 0 && !readLeb128(data, size, at, length))
            break;
        if (at > size || length > size - at)
            break;
        if (type == kSequenceHeader)
            largest = std::max(largest,
                               sequenceHeaderPicture(data + at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    return largest;
}

}  // namespace druvenke
