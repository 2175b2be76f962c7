/*
 * Makes JPEG files that push a decoder toward heavy work by editing small encoded ones at the byte
 * level. segmentsOf splits a file into marker segments, joining each scan's entropy data to its
 * SOS. The builders splice those ranges: they rewrite the frame size, repeat the last scan, or
 * insert APP1 segments or empty ICC_PROFILE APP2 segments. scanCount counts SOS segments, and
 * manyScansJpeg uses it to know how many scans to add.
 */
#include "tests/support/hostile_jpeg.h"

#include <stdexcept>

#include "tests/support/jpeg_test_support.h"

namespace druvenke::test {
namespace {

constexpr std::uint8_t kSof0 = 0xC0;
constexpr std::uint8_t kSof2 = 0xC2;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kEoi = 0xD9;

struct Segment {
    std::uint8_t marker;
    std::size_t start;  // of the 0xFF
    std::size_t end;    // past the segment, and past the entropy data after an SOS
};

// Each marker segment after SOI up to EOI, in file order.
std::vector<Segment> segmentsOf(const std::vector<std::uint8_t>& jpeg)
{
    std::vector<Segment> segments;
    // Starts past SOI. The loop needs four bytes to read a marker and its length, and it stops at
    // EOI or at any byte that is not 0xFF, leaving such a tail out.
    std::size_t at = 2;
    while (at + 3 < jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != kEoi) {
        // The length field counts its own two bytes but not the marker's, hence the added 2.
        Segment s{jpeg[at + 1], at, at + 2 + (jpeg[at + 2] << 8 | jpeg[at + 3])};
        if (s.marker == kSos) {
            // Entropy data runs to the next marker that is neither a stuffed 0 nor a restart.
            while (s.end + 1 < jpeg.size() && !(jpeg[s.end] == 0xFF && jpeg[s.end + 1] != 0 &&
                                                (jpeg[s.end + 1] < 0xD0 || jpeg[s.end + 1] > 0xD7)))
                ++s.end;
        }
        segments.push_back(s);
        at = s.end;
    }
    return segments;
}

std::vector<std::uint8_t> smallProgressive(bool fullChroma, bool grey = false)
{
    JpegOptions options;
    options.progressive = true;
    options.fullChroma = fullChroma;
    options.grayscale = grey;
    // A 64 x 48 picture at quality 50 keeps the file small.
    options.quality = 50;
    return encodeTestJpeg(photoLikePicture(64, 48), options);
}

}  // namespace

std::vector<std::uint8_t> declaringSize(std::vector<std::uint8_t> jpeg, int width, int height)
{
    for (const Segment& s : segmentsOf(jpeg)) {
        // C0 to C2 covers baseline, extended and progressive frames. In each, height and then
        // width follow the marker, the length and the precision byte, at 5 to 8 bytes from the
        // 0xFF. Only the first frame header is rewritten, and each value keeps just its low 16
        // bits.
        if (s.marker >= kSof0 && s.marker <= kSof2) {
            jpeg[s.start + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[s.start + 6] = static_cast<std::uint8_t>(height);
            jpeg[s.start + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[s.start + 8] = static_cast<std::uint8_t>(width);
            return jpeg;
        }
    }
    throw std::invalid_argument("no frame header");
}

std::vector<std::uint8_t> hugeProgressiveJpeg(int width, int height, bool fullChroma)
{
    // The frame claims width x height while the scans still code only 64 x 48.
    return declaringSize(smallProgressive(fullChroma), width, height);
}

std::vector<std::uint8_t> manyScansJpeg(int scans, bool grey)
{
    const std::vector<std::uint8_t> jpeg = smallProgressive(false, grey);
    const std::vector<Segment> segments = segmentsOf(jpeg);
    // The last segment before EOI is copied whole, header and entropy data, after itself until
    // there are scans SOS segments. A count at or under the file's own leaves the file unchanged.
    const Segment& last = segments.back();
    std::vector<std::uint8_t> result(jpeg.begin(), jpeg.begin() + last.end);
    for (int n = scanCount(jpeg); n < scans; ++n)
        result.insert(result.end(), jpeg.begin() + last.start, jpeg.begin() + last.end);
    result.insert(result.end(), jpeg.begin() + last.end, jpeg.end());
    return result;
}

std::vector<std::uint8_t> paddedWithApp1(const std::vector<std::uint8_t>& jpeg, int count,
                                         const std::vector<std::uint8_t>& more)
{
    const auto isApp = [](const Segment& s) { return s.marker >= 0xE0 && s.marker <= 0xEF; };
    // at ends past the leading run of APPn segments, or right after SOI if there are none, so the
    // padding goes after them.
    std::size_t at = 2;
    for (const Segment& s : segmentsOf(jpeg)) {
        if (!isApp(s))
            break;
        at = s.end;
    }
    std::vector<std::uint8_t> padding;
    for (int i = 0; i < count; ++i) {
        // Each APP1 has the largest length, 0xFFFF, which counts its own two bytes plus 65533
        // filler bytes of one letter, cycling from a to z.
        padding.insert(padding.end(), {0xFF, 0xE1, 0xFF, 0xFF});
        padding.resize(padding.size() + 65533, static_cast<std::uint8_t>('a' + i % 26));
    }
    // The first APPn of more that is not APP0 follows the padding, so it comes after count full
    // APP1 segments; if more has none, nothing is added.
    for (const Segment& s : segmentsOf(more)) {
        if (isApp(s) && s.marker != 0xE0) {
            padding.insert(padding.end(), more.begin() + s.start, more.begin() + s.end);
            break;
        }
    }
    std::vector<std::uint8_t> result(jpeg.begin(), jpeg.begin() + at);
    result.insert(result.end(), padding.begin(), padding.end());
    result.insert(result.end(), jpeg.begin() + at, jpeg.end());
    return result;
}

std::vector<std::uint8_t> emptyProfilePieces(const std::vector<std::uint8_t>& jpeg, int count)
{
    // Length 16 covers its own 2 bytes, the 12 of ICC_PROFILE with its terminating 0, then
    // sequence 1 of 1, and no profile data.
    const std::uint8_t piece[] = {0xFF, 0xE2, 0x00, 16,  'I', 'C', 'C', '_', 'P',
                                  'R',  'O',  'F',  'I', 'L', 'E', 0,   1,   1};
    // The pieces go straight after SOI, ahead of every original segment.
    std::vector<std::uint8_t> result(jpeg.begin(), jpeg.begin() + 2);
    for (int i = 0; i < count; ++i)
        result.insert(result.end(), std::begin(piece), std::end(piece));
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    return result;
}

int scanCount(const std::vector<std::uint8_t>& jpeg)
{
    int count = 0;
    for (const Segment& s : segmentsOf(jpeg))
        count += s.marker == kSos ? 1 : 0;
    return count;
}

}  // namespace druvenke::test
