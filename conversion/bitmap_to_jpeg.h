// The pre-conversion of a BMP photo into a JPEG of the same pixel size, which the fit-to-box
// resize then reads like any other photo.
#pragma once

#include <string>
#include <vector>

#include "conversion/photo_workspace.h"
#include "conversion/pre_conversion_settings.h"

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

// The same JPEG, the same bytes, kept in memory: into workspace.intermediate (empty for a
// 0-byte source). The bitmap is read into workspace.source. Warnings are added to *warnings
// when given: a profile ignored ("colour profile ignored: ..."), then a short bitmap's ("Bitmap
// data is cut short"). Throws as above, but for creating a file.
void BitmapToJpeg(const std::string& source, const PreConversionSettings& settings,
                  PhotoWorkspace& workspace, std::vector<std::string>* warnings = nullptr);

}  // namespace druvenke
