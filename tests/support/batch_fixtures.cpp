#include "tests/support/batch_fixtures.h"

#include <cstdint>
#include <vector>

#include "tests/support/jpeg_test_support.h"

namespace druvenke::test {
namespace {

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

void writeTestJpeg(const std::string& path, int w, int h)
{
    writeFileBytes(path, encodeTestJpeg(positionPicture(w, h)));
}

void writeTestBmp(const std::string& path, int w, int h)
{
    const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> out{'B', 'M'};
    putLittleEndian(out, 54 + pixelBytes, 4);  // file size
    putLittleEndian(out, 0, 4);                // reserved
    putLittleEndian(out, 54, 4);               // offset of the pixels
    putLittleEndian(out, 40, 4);               // BITMAPINFOHEADER
    putLittleEndian(out, static_cast<std::uint32_t>(w), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(h), 4);
    putLittleEndian(out, 1, 2);   // planes
    putLittleEndian(out, 24, 2);  // bits per pixel
    putLittleEndian(out, 0, 4);   // BI_RGB
    putLittleEndian(out, pixelBytes, 4);
    putLittleEndian(out, 2835, 4);  // 72 dpi
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 0, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            out.push_back(static_cast<std::uint8_t>(x * 255 / w));  // blue
            out.push_back(static_cast<std::uint8_t>(y * 255 / h));  // green
            out.push_back(0x80);                                    // red
        }
        out.resize(out.size() + (stride - static_cast<std::uint32_t>(w) * 3), 0);
    }
    writeFileBytes(path, out);
}

std::pair<int, int> jpegSize(const std::string& path)
{
    const JpegFacts facts = jpegFacts(readFileBytes(path));
    return {facts.width, facts.height};
}

}  // namespace druvenke::test
