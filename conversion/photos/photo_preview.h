// A small picture of a photo for a glance before choosing it, made by the conversion's own
// readers (each format's OpenedPhoto::preview), upright and in sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/base/photo_geometry.h"
#include "conversion/base/rgb_picture.h"

namespace druvenke {

class PhotoFormat;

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

// A preview of a photo of this geometry, its own upright size filled in, its picture not yet.
PhotoPreview previewOf(const PhotoGeometry& stored);

// The size of the preview in box, as the photo is stored (before its turn).
PreviewSize storedPreviewSize(const PhotoGeometry& stored, int box);

// picture shrunk by averaging to size (as stored), then turned upright as the EXIF orientation
// says. For the readers' previews.
RgbPicture fittedUpright(RgbPicture picture, PreviewSize size, int orientation);

// The preview of the photo of format held in data (size bytes), fitted into box x box pixels.
// A colour profile that cannot be used is passed over; damaged data that still decodes gives
// its picture (grey where data is missing), as a run does. Throws ConversionError with the
// text a run would give for the photo: "Invalid floating point operation" for empty data, the
// reader's texts and the decoder's limits, "Out of memory" as std::bad_alloc.
PhotoPreview previewPhoto(const PhotoFormat& format, std::uint8_t* data, std::size_t size,
                          int box);

// The same for the photo file at path, of the format its name says, as the run decides.
// Throws as previewPhoto does and readWholeFile's texts.
PhotoPreview previewPhotoFile(const std::string& path, int box);

}  // namespace druvenke
