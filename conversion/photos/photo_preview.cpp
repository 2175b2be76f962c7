/*
 * Opens a photo with its format's reader and takes the opened photo's preview, fitted to the box.
 */
#include "conversion/photos/photo_preview.h"

#include "conversion/base/byte_buffer.h"
#include "conversion/files/file_io.h"
#include "conversion/photos/photo_formats.h"

namespace druvenke {

PhotoPreview previewPhoto(const PhotoFormat& format, std::uint8_t* data, std::size_t size, int box)
{
    return format.open(data, size)->preview(box);
}

PhotoPreview previewPhotoFile(const std::string& path, int box)
{
    const SourceFile file(path);
    ByteBuffer bytes;
    // formatOfFile leaves the bytes it read in bytes, which openFile then reuses.
    return formatOfFile(path, file, bytes).openFile(file, bytes)->preview(box);
}

}  // namespace druvenke
