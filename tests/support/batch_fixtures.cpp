/*
 * Writes small position-coded JPEG and BMP files for batch tests and reads a JPEG's declared size
 * back; the BMP uses kPlain24, an uncompressed bottom-up 24-bit file with a 40-byte header.
 */
#include "tests/support/batch_fixtures.h"

#include "tests/support/bitmap_fixture.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke::test {
namespace {

const BitmapForm kPlain24{"24", 40, 24, 0, {}, false};

}  // namespace

void writeTestJpeg(const std::string& path, int w, int h)
{
    writeFileBytes(path, encodeTestJpeg(positionPicture(w, h)));
}

void writeTestBmp(const std::string& path, int w, int h)
{
    writeFileBytes(path, encodeBitmap(positionPicture(w, h), kPlain24));
}

std::pair<int, int> jpegSize(const std::string& path)
{
    const JpegFacts facts = jpegFacts(readFileBytes(path));
    return {facts.width, facts.height};
}

}  // namespace druvenke::test
