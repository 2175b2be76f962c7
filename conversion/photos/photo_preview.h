// A small picture of a photo for a glance before choosing it, made by the conversion's own
// readers (each format's OpenedPhoto::preview), upright and in sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/reading/preview_picture.h"

namespace druvenke {

class PhotoFormat;

// The preview of the photo of format held in data (size bytes), fitted into box x box pixels.
// A colour profile that cannot be used is passed over; damaged data that still decodes gives
// its picture (grey where data is missing), as a run does. Throws ConversionError with the
// text a run would give for the photo: "Invalid floating point operation" for empty data, the
// reader's texts and the decoder's limits, "Out of memory" as std::bad_alloc.
PhotoPreview previewPhoto(const PhotoFormat& format, std::uint8_t* data, std::size_t size, int box);

// The same for the photo file at path, of the format its bytes or its name say, as the run
// decides.
// Throws as previewPhoto does and readWholeFile's texts.
PhotoPreview previewPhotoFile(const std::string& path, int box);

}  // namespace druvenke
