// The EXIF orientation tag of a JPEG's APP1 segment.
#pragma once

#include <cstddef>

namespace druvenke {

// The orientation (1 to 8) that an APP1 segment's EXIF data gives; 1 when the segment holds
// no EXIF data, no orientation tag, or a value outside 1 to 8. Never throws.
int exifOrientation(const unsigned char* app1, std::size_t size);

}  // namespace druvenke
