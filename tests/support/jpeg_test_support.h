// JPEG fixtures for the tests: encoding pictures in the forms photos come in, decoding
// results independently of the code under test, and reading a file's marker sequence.
#pragma once

#include <cstdint>
#include <string>
#include <time.h>
#include <vector>

#include "conversion/base/rgb_picture.h"

namespace druvenke::test {

// One scan of a hand-written progressive script: the components it holds (by index), its
// band of coefficients and its successive-approximation bits.
struct ScanStep {
    std::vector<int> components;
    int ss, se, ah, al;
};

struct JpegOptions {
    int quality = 95;
    bool grayscale = false;  // one component, from the picture's green channel
    bool progressive = false;
    bool arithmetic = false;
    bool cmyk = false;                     // Adobe-style inverted CMYK, four components
    bool ycck = false;                     // with cmyk: stored as YCCK
    bool fullChroma = false;               // 4:4:4 instead of 4:2:0, for colour-exact checks
    int orientation = 0;                   // an EXIF orientation tag 1..8, or none
    bool floatDct = false;                 // the floating-point DCT instead of libjpeg's default
    std::vector<ScanStep> scanScript;      // with progressive: these scans instead of libjpeg's
    int restartInterval = 0;               // MCUs between restart markers, or none
    std::vector<std::uint8_t> iccProfile;  // embedded as APP2 markers when not empty
};

std::vector<std::uint8_t> encodeTestJpeg(const RgbPicture& picture,
                                         const JpegOptions& options = {});

// Decodes a JPEG to RGB at 1/scaleDenom with libjpeg's plain defaults, or its float DCT.
RgbPicture decodeTestJpeg(const std::vector<std::uint8_t>& bytes, int scaleDenom = 1,
                          bool floatDct = false);

struct JpegFacts {
    int components = 0;
    int width = 0;
    int height = 0;
    bool progressive = false;
    int hSampling[3] = {0, 0, 0};
    int vSampling[3] = {0, 0, 0};
    std::vector<int> quantTable0;  // 64 entries, natural order
    std::vector<int> quantTable1;
};
JpegFacts jpegFacts(const std::vector<std::uint8_t>& bytes);

// The marker codes (0xD8 for SOI, ...) in file order up to and including EOI.
std::vector<int> markerSequence(const std::vector<std::uint8_t>& bytes);

// A photo-like picture: gradients, edges and a little noise; deterministic for a seed.
RgbPicture photoLikePicture(int width, int height, unsigned seed = 1);

// A picture where every pixel tells where it is: red from x, green from y, blue from both.
RgbPicture positionPicture(int width, int height);

// The colours of quadrantPicture's quarters: top left, top right, bottom left, bottom right.
inline constexpr std::uint8_t kQuadrantColours[4][3] = {
    {230, 20, 20}, {20, 230, 20}, {20, 20, 230}, {230, 230, 20}};

// A picture of four plain quarters, so that any turn or mirror shows plainly.
RgbPicture quadrantPicture(int width, int height);

// The largest difference of any channel at the centres of picture's quarters from
// kQuadrantColours: small when the picture shows quadrantPicture upright.
int quadrantError(const RgbPicture& picture);

// The EXIF block of a JPEG's APP1 segment ("Exif\0\0", then a TIFF stream) holding only an
// orientation.
std::vector<std::uint8_t> exifOrientationSegment(int orientation);

// upright as a camera stores it under EXIF orientation 1..8: the picture that orientation
// turns back into upright.
RgbPicture storedFor(const RgbPicture& upright, int orientation);

// upright as a camera stores it under EXIF orientation 1..8 (4:4:4, the tag in APP1): the
// JPEG whose tag turns it back into upright, with iccProfile embedded when not empty.
std::vector<std::uint8_t> orientedJpeg(const RgbPicture& upright, int orientation,
                                       const std::vector<std::uint8_t>& iccProfile = {});

// The largest difference of any channel of any pixel; pictures must be the same size.
int maxDifference(const RgbPicture& a, const RgbPicture& b);

std::vector<std::uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Sets the modification time of path (a link itself, not what it points to).
void setModified(const std::string& path, const timespec& when);
// Now, moved by seconds (negative: into the past).
timespec secondsFromNow(long seconds);

// The names in folder, sorted.
std::vector<std::string> namesIn(const std::string& folder);

// A fresh, empty temporary folder, removed with everything in it when this goes away.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace druvenke::test
