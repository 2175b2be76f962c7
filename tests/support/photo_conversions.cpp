/*
 * Runs single conversions with the library's own steps. A PhotoFormat opens the bytes, convertOnto
 * or resizeOnto fits the photo into an RgbPicture, and encodeJpeg with writeJpegFile puts it on
 * disk through a PendingFile. The JPEG helpers open through jpeg(), so their DecodingLimits reach
 * the reader, while the others choose the format by name. Each call builds its own ReaderMemory
 * unless one is passed in.
 */
#include "tests/support/photo_conversions.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "conversion/messages/error_texts.h"

#include "conversion/bmp/bitmap_pre_conversion.h"
#include "conversion/files/file_io.h"
#include "conversion/files/pending_file.h"
#include "conversion/photos/photo_conversion.h"
#include "conversion/photos/photo_formats.h"
#include "conversion/photos/photo_readers.h"
#include "conversion/run/run_request.h"
#include "tests/support/error_text.h"

namespace druvenke::test {
namespace {

// The JPEG reader itself, in this process, so that the limits given reach it.
const PhotoFormat& jpeg()
{
    return inProcessFormatFor("photo.jpg");
}

}  // namespace

void writeJpegFile(const std::string& path, const EncodedJpeg& encoded)
{
    // The folder keeps its trailing slash: "out/a.jpg" gives "out/", and a bare "a.jpg" gives "."
    // for the working folder.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        throw ConversionError(cannotCreateText(path, errno));
    // The folder descriptor is closed on both paths, and the catch rethrows, so the caller still
    // gets the error after the close.
    try {
        PendingFile file(folderFd, path);
        file.write(encoded.data(), encoded.size());
        file.replaceDestination();
    } catch (...) {
        ::close(folderFd);
        throw;
    }
    ::close(folderFd);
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

ConvertedPhoto convertPhoto(const std::string& name, std::vector<std::uint8_t> bytes)
{
    ConvertedPhoto out;
    ReaderMemory memory;
    // bytes belongs to this call and stays alive until convertOnto returns, for the reader opened
    // over its data.
    convertOnto(*photoFormatFor(name).open(bytes.data(), bytes.size()), 100, kResultBox, out.canvas,
                memory, &out.warnings);
    return out;
}

std::string conversionErrorOf(const std::string& name, std::vector<std::uint8_t> bytes)
{
    return errorOf([&] { convertPhoto(name, std::move(bytes)); });
}

RgbPicture resizeJpegInMemory(const std::uint8_t* data, std::size_t size, int boxWidth,
                              int boxHeight, const DecodingLimits& limits,
                              std::vector<std::string>* warnings)
{
    RgbPicture canvas;
    // const_cast only because open takes a non-const pointer; the caller's limits go on to
    // resizeOnto.
    auto photo = jpeg().open(const_cast<std::uint8_t*>(data), size);
    resizeOnto(rowDecoded(*photo), {boxWidth, boxHeight}, canvas, nullptr, limits, warnings);
    return canvas;
}

void resizeJpegToJpeg(const std::uint8_t* data, std::size_t size, int boxWidth, int boxHeight,
                      RgbPicture& canvas, EncodedJpeg& result, std::vector<std::string>* warnings)
{
    auto photo = jpeg().open(const_cast<std::uint8_t*>(data), size);
    // Default DecodingLimits here, unlike resizeJpegInMemory; canvas belongs to the caller and
    // still holds the fitted picture afterwards.
    resizeOnto(rowDecoded(*photo), {boxWidth, boxHeight}, canvas, nullptr, {}, warnings);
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
    // Written only after convertOnto returns, so a photo that throws leaves destination as it was.
    writeJpegFile(destination, canvas, kResultQuality);
}

void preConvertBitmapFile(const std::string& source, const std::string& destination, int quality)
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
    preConvertBitmap(BitmapFile(bitmap.data(), bitmap.size()), bitmap.data(), quality, memory,
                     warnings);
}

}  // namespace druvenke::test
