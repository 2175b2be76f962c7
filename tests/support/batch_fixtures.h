// Photo files for the batch run's tests: small JPEG and BMP files of a given size, and the
// size a JPEG file declares.
#pragma once

#include <string>
#include <utility>

namespace druvenke::test {

// A w x h JPEG whose pixels tell their position.
void writeTestJpeg(const std::string& path, int w, int h);

// A w x h uncompressed 24-bit bottom-up Windows bitmap whose pixels tell their position.
void writeTestBmp(const std::string& path, int w, int h);

// Width and height from the JPEG file's frame header.
std::pair<int, int> jpegSize(const std::string& path);

}  // namespace druvenke::test
