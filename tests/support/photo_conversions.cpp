#include "tests/support/photo_conversions.h"

#include "conversion/files/file_io.h"
#include "conversion/files/pending_file.h"
#include "conversion/photos/photo_format.h"
#include "conversion/scaling/photo_resize.h"

namespace druvenke::test {
namespace {

const PhotoFormat& jpeg()
{
    return photoFormatFor("photo.jpg");
}

}  // namespace

void writeJpegFile(const std::string& path, const EncodedJpeg& encoded)
{
    PendingFile file(path);
    file.write(encoded.data(), encoded.size());
    file.replaceDestination();
}

void writeJpegFile(const std::string& path, const PixelRows& rows, int quality)
{
    EncodedJpeg encoded;
    if (!rows.empty())
        encodeJpeg(rows, quality, encoded);
    writeJpegFile(path, encoded);
}

void writeJpegFile(const std::string& path, const RgbPicture& picture, int quality)
{
    writeJpegFile(path, rowsOf(picture), quality);
}

RgbPicture resizeJpegInMemory(const std::uint8_t* data, std::size_t size, int boxWidth,
                              int boxHeight, const DecodingLimits& limits,
                              std::vector<std::string>* warnings)
{
    RgbPicture canvas;
    auto photo = jpeg().open(const_cast<std::uint8_t*>(data), size);
    resizeOnto(*photo, {boxWidth, boxHeight}, canvas, nullptr, limits, warnings);
    return canvas;
}

void resizeJpegToJpeg(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                      RgbPicture& canvas, EncodedJpeg& result, std::vector<std::string>* warnings)
{
    auto photo = jpeg().open(const_cast<std::uint8_t*>(data), size);
    resizeOnto(*photo, {boxWidth, boxHeight}, canvas, nullptr, {}, warnings);
    encodeJpeg(rowsOf(canvas), kResultQuality, result);
}

void resizeToBox(const std::string& source, const std::string& destination, int boxWidth,
                 int boxHeight, std::vector<std::string>* warnings)
{
    ByteBuffer bytes;
    readWholeFile(source, bytes);
    ReaderMemory memory;
    RgbPicture canvas;
    convertOnto(*photoFormatFor(source).open(bytes.data(), bytes.size()), 100,
                {boxWidth, boxHeight}, canvas, memory, warnings);
    writeJpegFile(destination, canvas, kResultQuality);
}

void preConvertBitmapFile(const std::string& source, const std::string& destination,
                          int quality)
{
    ByteBuffer bytes;
    readWholeFile(source, bytes);
    ReaderMemory memory;
    preConvertBitmapBytes(bytes, quality, memory);
    writeJpegFile(destination, memory.intermediate);
}

void preConvertBitmapBytes(ByteBuffer& bitmap, int quality, ReaderMemory& memory,
                           std::vector<std::string>* warnings)
{
    photoFormatFor("photo.bmp").open(bitmap.data(), bitmap.size())->preConvert(quality, memory,
                                                                               warnings);
}

}  // namespace druvenke::test
