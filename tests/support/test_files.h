// Fixtures the tests make for themselves: a temporary folder, small JPEG and BMP files, and
// a look at a JPEG's size without decoding it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace druvenke::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A w x h JPEG with a diagonal gradient, so that every size gives a different file.
void writeTestJpeg(const std::string& path, int w, int h);

// A w x h uncompressed 24-bit Windows bitmap, written byte by byte.
void writeTestBmp(const std::string& path, int w, int h);

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);
bool exists(const std::string& path);

// Width and height from the JPEG's frame header; {0, 0} when there is none.
std::pair<int, int> jpegSize(const std::string& path);

}  // namespace druvenke::testing
