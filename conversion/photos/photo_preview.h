// A small picture of a photo for a glance before choosing it, made by the conversion's own
// decoders: a JPEG decoded at the smallest scale that still covers the preview, a bitmap
// through the bitmap reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/base/rgb_picture.h"

namespace druvenke {

struct PhotoPreview {
    RgbPicture picture;  // upright, within the box, never larger than the photo
    int width = 0;       // the photo's own size, upright
    int height = 0;
};

struct PreviewSize {
    int width = 0;
    int height = 0;
};

// The largest size of a width x height picture (both at least 1) that fits box x box with its
// proportions kept, but never above the picture's own size; no side rounds below 1.
PreviewSize previewFit(int width, int height, int box);

// The preview of the photo held in data (size bytes), a bitmap when bitmap is set, else a
// JPEG, fitted into box x box pixels, turned upright as its EXIF orientation says and in sRGB
// as its embedded colour profile says (a profile that cannot be used is passed over). Damaged
// JPEG data that still decodes gives its picture (grey where data is missing), as a run does.
// Throws ConversionError with the text a run would give for the photo: "Invalid floating
// point operation" for empty data, "JPEG error #n", the bitmap reader's texts and the
// decoder's limits, "Out of memory" as std::bad_alloc.
PhotoPreview previewPhoto(const std::uint8_t* data, std::size_t size, bool bitmap, int box);

// The same for the photo file at path, a bitmap when its name ends in ".bmp" (any case), as
// the run decides. Throws as previewPhoto does and readWholeFile's texts.
PhotoPreview previewPhotoFile(const std::string& path, int box);

}  // namespace druvenke
