// The pre-conversion of a BMP photo into a JPEG of the same pixel size, which the fit-to-box
// resize then reads like any other photo.
#pragma once

#include <string>
#include <vector>

#include "conversion/run/photo_workspace.h"
#include "conversion/run/pre_conversion_settings.h"

namespace druvenke {

// Reads the bitmap at source, with its colours converted to sRGB from the ICC profile a
// version-5 bitmap may embed, and writes it to destination (created or replaced, see
// writeJpegFile) as JPEG at the quality settings.sKompres(); settings.cBit() does not change
// the file. A 0-byte source gives a 0-byte destination. Throws ConversionError: "Cannot open
// file ...", the bitmap reader's "Bitmap image is not valid" and "Stream read error", "Range
// check error" for a quality outside 1..100 (the destination is then not touched), "Cannot
// create file ..." and the JPEG writer's errors.
void BitmapToJpeg(const std::string& source, const std::string& destination,
                  const PreConversionSettings& settings);

// The same JPEG, the same bytes, kept in memory, of the bitmap file's bytes (converted to sRGB
// in place where it embeds a profile): into workspace.intermediate (empty for 0 bytes).
// Warnings are added to *warnings when given: a profile ignored ("colour profile ignored:
// ..."), then a short bitmap's ("Bitmap data is cut short"). Throws as above, but for reading
// and creating files.
void BitmapToJpeg(ByteBuffer& bitmap, const PreConversionSettings& settings,
                  PhotoWorkspace& workspace, std::vector<std::string>* warnings = nullptr);

// The memory the pre-conversion of these bitmap bytes holds: the bytes, the picture decoded
// from them where their rows cannot be used as they lie, and room for the intermediate (a
// JPEG at quality 100 takes at most about half of the picture's bytes). Throws as the bitmap
// reader does for headers it rejects.
std::size_t preConversionMemory(const ByteBuffer& bitmap);

}  // namespace druvenke
