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
    ByteBuffer bytes;
    readWholeFile(path, bytes);
    return previewPhoto(photoFormatOf(path, bytes.data(), bytes.size()), bytes.data(), bytes.size(),
                        box);
}

}  // namespace druvenke
