// The EXIF orientation tag, as a JPEG's APP1 segment or another format's EXIF chunk holds it.
#pragma once

#include <cstddef>

namespace druvenke {

// The orientation (1 to 8) that an APP1 segment's EXIF data gives; 1 when the segment holds
// no EXIF data, no orientation tag, or a value outside 1 to 8. Never throws.
int exifOrientation(const unsigned char* app1, std::size_t size);

// The same for EXIF data as PNG's eXIf and WebP's EXIF chunks hold it: a TIFF stream, which
// some writers put after the APP1 segment's "Exif\0\0" all the same.
int exifOrientationOfChunk(const unsigned char* data, std::size_t size);

}  // namespace druvenke
