#include "conversion/jpeg/ac_scan_skipping.h"

#include <array>
#include <cstring>
#include <utility>

namespace druvenke {
namespace {

constexpr int kSof2 = 0xC2;  // progressive, Huffman-coded
constexpr int kDht = 0xC4;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;
constexpr int kDqt = 0xDB;
constexpr int kDri = 0xDD;
constexpr int kApp0 = 0xE0;
constexpr int kApp15 = 0xEF;
constexpr int kCom = 0xFE;
constexpr int kHuffmanSlots = 4;
// Coefficients 1 to 9 are the ones block smoothing estimates while they are not exact.
constexpr int kSmoothedCoefficients = 10;
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

struct Component {
    int id;
    std::array<int, 64> bits;  // libjpeg's coef_bits: -1 until a scan brings the coefficient
};

struct Scan {
    int componentCount = 0;
    std::array<int, 4> components{};  // indexes into the frame
    std::array<int, 4> acTables{};
    int ss = 0, se = 0, ah = 0, al = 0;
};

// What the walk over the markers has learnt so far.
struct StreamState {
    std::vector<Component> frame;
    bool haveFrame = false;
    std::array<bool, kHuffmanSlots> acTableUsable{};  // defined and its codes fit
    int scans = 0;
};

int be16(const std::uint8_t* p)
{
    return p[0] << 8 | p[1];
}

// libjpeg's check when it builds the decoding table: the codes of each length must fit in
// that many bits without the all-ones code.
bool huffmanCodesFit(const std::uint8_t* counts)
{
    long code = 0;
    for (int length = 1; length <= 16; ++length) {
        code += counts[length - 1];
        if (code >= (1L << length))
            return false;
        code <<= 1;
    }
    return true;
}

bool readHuffmanTables(const std::uint8_t* body, std::size_t length, StreamState& state)
{
    while (length > 16) {
        const int index = body[0];
        int count = 0;
        for (int i = 1; i <= 16; ++i)
            count += body[i];
        if (count > 256 || static_cast<std::size_t>(count) > length - 17)
            return false;
        const bool ac = (index & 0x10) != 0;
        const int slot = index & ~0x10;
        if (slot >= kHuffmanSlots)
            return false;
        if (ac)
            state.acTableUsable[slot] = huffmanCodesFit(body + 1);
        body += 17 + count;
        length -= 17 + static_cast<std::size_t>(count);
    }
    return length == 0;
}

bool readFrame(const std::uint8_t* body, std::size_t length, StreamState& state)
{
    if (state.haveFrame || length < 6)
        return false;
    const int count = body[5];
    if (count < 1 || length != 6 + 3 * static_cast<std::size_t>(count))
        return false;
    for (int c = 0; c < count; ++c) {
        const int id = body[6 + 3 * c];
        for (const Component& earlier : state.frame)
            if (earlier.id == id)
                return false;
        Component component{id, {}};
        component.bits.fill(-1);
        state.frame.push_back(component);
    }
    state.haveFrame = true;
    return true;
}

int componentIndex(const StreamState& state, int id)
{
    for (std::size_t c = 0; c < state.frame.size(); ++c)
        if (state.frame[c].id == id)
            return static_cast<int>(c);
    return -1;
}

bool readScanHeader(const std::uint8_t* body, std::size_t length, const StreamState& state,
                    Scan& scan)
{
    if (!state.haveFrame || length < 1)
        return false;
    scan.componentCount = body[0];
    if (scan.componentCount < 1 || scan.componentCount > 4 ||
        length != 4 + 2 * static_cast<std::size_t>(scan.componentCount))
        return false;
    for (int i = 0; i < scan.componentCount; ++i) {
        scan.components[i] = componentIndex(state, body[1 + 2 * i]);
        scan.acTables[i] = body[2 + 2 * i] & 0x0F;
        if (scan.components[i] < 0)
            return false;
    }
    const std::uint8_t* tail = body + 1 + 2 * scan.componentCount;
    scan.ss = tail[0];
    scan.se = tail[1];
    scan.ah = tail[2] >> 4;
    scan.al = tail[2] & 0x0F;
    return true;
}

// The position of the marker that ends the entropy-coded data starting at from, as libjpeg
// finds it: the first 0xFF (of a run of them) followed by neither a stuffed 0 nor a restart
// marker; kNotFound when the data ends first.
std::size_t endOfEntropyData(const std::uint8_t* data, std::size_t size, std::size_t from)
{
    std::size_t i = from;
    while (i < size) {
        const void* ff = std::memchr(data + i, 0xFF, size - i);
        if (ff == nullptr)
            return kNotFound;
        const std::size_t marker =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data);
        std::size_t code = marker + 1;
        while (code < size && data[code] == 0xFF)
            ++code;
        if (code >= size)
            return kNotFound;
        if (data[code] != 0x00 && (data[code] < 0xD0 || data[code] > 0xD7))
            return marker;
        i = code + 1;
    }
    return kNotFound;
}

// Records a scan that is kept, as libjpeg records its coefficients' precision.
void noteKeptScan(const Scan& scan, StreamState& state)
{
    for (int i = 0; i < scan.componentCount; ++i) {
        Component& component = state.frame[static_cast<std::size_t>(scan.components[i])];
        for (int k = scan.ss; k <= scan.se && k < 64; ++k)
            component.bits[static_cast<std::size_t>(k)] = scan.al;
    }
}

bool isDcOnly(int component, unsigned dcOnlyComponents)
{
    return component < 32 && (dcOnlyComponents >> component & 1U) != 0;
}

bool touchesDcOnly(const Scan& scan, unsigned dcOnlyComponents)
{
    for (int i = 0; i < scan.componentCount; ++i)
        if (isDcOnly(scan.components[i], dcOnlyComponents))
            return true;
    return false;
}

// True when libjpeg would take this AC scan of a component that needs only DC coefficients
// without an error or a warning; the scan is then recorded as read.
bool skippableAcScan(const Scan& scan, StreamState& state)
{
    if (scan.componentCount != 1 || scan.ss < 1 || scan.ss > scan.se || scan.se > 63 ||
        scan.al > 13 || (scan.ah != 0 && scan.al != scan.ah - 1))
        return false;
    const int c = scan.components[0];
    const int table = scan.acTables[0];
    if (table >= kHuffmanSlots || !state.acTableUsable[static_cast<std::size_t>(table)])
        return false;
    Component& component = state.frame[static_cast<std::size_t>(c)];
    if (component.bits[0] < 0)
        return false;  // an AC scan before the DC one: libjpeg warns
    for (int k = scan.ss; k <= scan.se; ++k) {
        const int known = component.bits[static_cast<std::size_t>(k)];
        if (scan.ah != (known < 0 ? 0 : known))
            return false;  // a refinement out of order: libjpeg warns
    }
    noteKeptScan(scan, state);
    return true;
}

// True when, at the end of the stream, block smoothing would find nothing to estimate.
bool smoothingHasNothingToDo(const StreamState& state)
{
    for (const Component& component : state.frame)
        for (int k = 1; k < kSmoothedCoefficients; ++k)
            if (component.bits[static_cast<std::size_t>(k)] != 0)
                return false;
    return true;
}

bool isPlainSegment(int code)
{
    return code == kDqt || code == kDri || code == kCom || (code >= kApp0 && code <= kApp15);
}

std::vector<StreamPiece>
piecesAround(const std::uint8_t* data, std::size_t end,
             const std::vector<std::pair<std::size_t, std::size_t>>& skipped)
{
    std::vector<StreamPiece> pieces;
    std::size_t from = 0;
    for (const auto& [start, stop] : skipped) {
        if (start > from)
            pieces.push_back({data + from, start - from});
        from = stop;
    }
    pieces.push_back({data + from, end - from});
    return pieces;
}

}  // namespace

std::vector<StreamPiece> streamWithoutAcScans(const std::uint8_t* data, std::size_t size,
                                              unsigned dcOnlyComponents, int scanLimit)
{
    if (dcOnlyComponents == 0 || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return {};
    StreamState state;
    std::vector<std::pair<std::size_t, std::size_t>> skipped;  // [start, end) of each AC scan
    std::size_t pos = 2;
    for (;;) {
        // Between segments libjpeg expects a marker; anything else it skips with a warning.
        if (pos >= size || data[pos] != 0xFF)
            return {};
        const std::size_t markerStart = pos;
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return {};
        const int code = data[pos++];
        if (code == kEoi)
            break;
        if (pos + 2 > size)
            return {};
        const std::size_t length = static_cast<std::size_t>(be16(data + pos));
        if (length < 2 || length > size - pos)
            return {};
        const std::uint8_t* body = data + pos + 2;
        const std::size_t bodyLength = length - 2;
        pos += length;
        if (code == kSof2) {
            if (!readFrame(body, bodyLength, state))
                return {};
        } else if (code == kDht) {
            if (!readHuffmanTables(body, bodyLength, state))
                return {};
        } else if (code == kSos) {
            Scan scan;
            if (++state.scans > scanLimit || !readScanHeader(body, bodyLength, state, scan))
                return {};
            const std::size_t end = endOfEntropyData(data, size, pos);
            if (end == kNotFound)
                return {};  // cut short: libjpeg warns
            if (scan.ss == 0 || !touchesDcOnly(scan, dcOnlyComponents)) {
                // libjpeg reads it either way, with the same checks.
                noteKeptScan(scan, state);
            } else if (skippableAcScan(scan, state)) {
                skipped.emplace_back(markerStart, end);
            } else {
                // Kept after its component's earlier AC scans went, libjpeg would see it
                // out of order.
                return {};
            }
            pos = end;
        } else if (!isPlainSegment(code)) {
            return {};  // another frame type, a second frame, or a marker out of place
        }
    }
    if (skipped.empty() || !smoothingHasNothingToDo(state))
        return {};
    return piecesAround(data, pos, skipped);
}

}  // namespace druvenke
