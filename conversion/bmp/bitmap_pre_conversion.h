// The pre-conversion of a bitmap photo into a JPEG of the same pixel size, which the fit into
// the box then reads like any other photo. The JPEG stays in memory: a file of it beside the
// photo could clash with a user's file, fill a disk or outlive a killed run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/bmp/bitmap_reader.h"
#include "conversion/reading/reader_memory.h"

namespace druvenke {

// Encodes the bitmap (whose bytes data are, at file's headers) at quality into
// memory.intermediate (empty for an empty bitmap), its colours converted to sRGB from the ICC
// profile a version-5 bitmap may embed, in place in data where its rows are used as they lie.
// Warnings are added to *warnings when given: a profile ignored ("colour profile ignored:
// ..."), then a short bitmap's ("Bitmap data is cut short"). Throws ConversionError: the
// bitmap reader's texts, "Range check error" for a quality outside 1..100, the JPEG writer's.
void preConvertBitmap(const BitmapFile& file, std::uint8_t* data, int quality, ReaderMemory& memory,
                      std::vector<std::string>* warnings = nullptr);

// The memory the pre-conversion of a bitmap of size bytes holds: the bytes, the picture
// decoded from them where their rows cannot be used as they lie, and room for the
// intermediate (a JPEG at quality 100 takes at most about half of the picture's bytes).
std::size_t preConversionMemory(const BitmapFile& file, std::size_t size);

}  // namespace druvenke
