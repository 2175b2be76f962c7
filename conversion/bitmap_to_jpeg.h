// The pre-conversion of a BMP photo into a JPEG file of the same pixel size, which the
// fit-to-box resize then reads like any other photo.
#pragma once

#include <string>

#include "conversion/pending_file.h"
#include "conversion/photo_workspace.h"
#include "conversion/pre_conversion_settings.h"

namespace druvenke {

// Reads the bitmap at source and writes it to destination (created or replaced, see
// writeJpegFile) as JPEG at the quality settings.sKompres(); settings.cBit() does not change
// the file. A 0-byte source gives a 0-byte destination. Throws ConversionError: "Cannot open
// file ...", the bitmap reader's "Bitmap image is not valid" and "Stream read error", "Range
// check error" for a quality outside 1..100 (the destination is then not touched), "Cannot
// create file ..." and the JPEG writer's errors.
void BitmapToJpeg(const std::string& source, const std::string& destination,
                  const PreConversionSettings& settings);

// The same, written into file, which the caller then puts in place. The bitmap is read into
// the workspace's source buffer and encoded by way of its intermediate buffer.
void BitmapToJpeg(const std::string& source, PendingFile& file,
                  const PreConversionSettings& settings, PhotoWorkspace& workspace);

}  // namespace druvenke
