/*
 * Builds fixture files on disk: a temporary folder, a gradient JPEG through writeJpegFile, a
 * 24-bit BMP assembled byte by byte, and raw byte reads and writes. jpegSize walks the JPEG's
 * marker segments to its frame header without decoding anything.
 */
#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

#include "conversion/jpeg_writer.h"
#include "conversion/rgb_picture.h"

namespace druvenke::testing {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "druvenke-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeTestJpeg(const std::string& path, int w, int h)
{
    RgbPicture picture(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < w; ++x) {
            // Red climbs across the width and green down the height: at w = 4, red takes 0, 63,
            // 127 and 191. Blue wraps every 256.
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / w);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / h);
            row[3 * x + 2] = static_cast<std::uint8_t>((x + y) & 0xff);
        }
    }
    writeJpegFile(path, picture, 90);
}

namespace {

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

void writeTestBmp(const std::string& path, int w, int h)
{
    // Each row is padded to a multiple of 4 bytes: w = 5 gives 15 bytes, stored as 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> out{'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, so the pixels start right after
    // them.
    putLittleEndian(out, 54 + pixelBytes, 4);  // file size
    putLittleEndian(out, 0, 4);                // reserved
    putLittleEndian(out, 54, 4);               // pixel data offset
    putLittleEndian(out, 40, 4);               // BITMAPINFOHEADER
    putLittleEndian(out, static_cast<std::uint32_t>(w), 4);
    // A positive height makes the rows bottom-up, so the first row written below (y = 0) is the
    // bottom of the picture.
    putLittleEndian(out, static_cast<std::uint32_t>(h), 4);  // bottom-up
    putLittleEndian(out, 1, 2);                              // planes
    putLittleEndian(out, 24, 2);                             // bits per pixel
    putLittleEndian(out, 0, 4);                              // BI_RGB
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
        // The pad bytes are zeros; there are none when w * 3 is already a multiple of 4.
        out.resize(out.size() + (stride - static_cast<std::uint32_t>(w) * 3), 0);
    }
    writeBytes(path, out);
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::pair<int, int> jpegSize(const std::string& path)
{
    const std::vector<std::uint8_t> d = readBytes(path);
    // Scanning starts after the two-byte start-of-image marker FF D8.
    std::size_t at = 2;
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return {0, 0};
    // The walk ends at the first segment that does not start with FF, or at the end of the data.
    while (at + 4 <= d.size() && d[at] == 0xFF) {
        const std::uint8_t marker = d[at + 1];
        const std::size_t length = static_cast<std::size_t>(d[at + 2]) << 8 | d[at + 3];
        // The start-of-frame markers are C0 to CF, less C4, C8 and CC, which share that range but
        // hold no frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                           marker != 0xC8 && marker != 0xCC;
        if (frame && at + 9 <= d.size())
            return {d[at + 7] << 8 | d[at + 8], d[at + 5] << 8 | d[at + 6]};
        // The length counts its own two bytes but not the marker: a segment FF E0 00 10 moves at
        // on by 18.
        at += 2 + length;
    }
    return {0, 0};
}

}  // namespace druvenke::testing
