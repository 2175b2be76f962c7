/*
 * Shared reading path for formats whose library decodes a picture whole. The constructor rejects
 * bomb-like headers. decodeRows checks the budget, has the subclass decode, checks the size
 * against the header, then averages by scaleDenom into the sink. preview decodes a covering
 * picture, averages it and passes it to fittedUpright.
 */
#include "conversion/reading/whole_picture_photo.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "conversion/base/byte_buffer.h"
#include "conversion/base/picture_sink.h"
#include "conversion/messages/error_texts.h"
#include "conversion/reading/fitted_upright.h"
#include "conversion/scaling/block_average.h"
#include "conversion/scaling/fit_to_box.h"

namespace druvenke {
WholePicturePhoto::WholePicturePhoto(const char* format, std::size_t fileSize, Header header)
    : format_(format), fileSize_(fileSize), header_(std::move(header))
{
    // The product is taken in 64 bits so that large sides cannot overflow. The larger of it and
    // decodedPixels is tested, and decodedPixels of 0 leaves the picture's own count.
    const std::uint64_t pixels = static_cast<std::uint64_t>(header_.geometry.width) *
                                 static_cast<std::uint64_t>(header_.geometry.height);
    if (isPictureBomb(std::max(pixels, header_.decodedPixels), fileSize))
        throw ConversionError(dataTooShortText(format_));
}

std::size_t WholePicturePhoto::decodingBytes(int scaleDenom) const
{
    const PhotoGeometry& stored = header_.geometry;
    const std::size_t pixels = static_cast<std::size_t>(stored.width) * stored.height;
    const std::size_t sample = header_.wide ? 2 : 1;
    // The averaging's own rows are a few kilobytes.
    const std::size_t rowBytes =
        static_cast<std::size_t>(scaledSide(stored.width, scaleDenom)) * 16;
    // For example, 1000 x 800 with 4 channels of 8 bits, a 200000-byte file, no library bytes and
    // a scaled width of 500 gives 200000 + 3200000 + 8000 = 3408000.
    return fileSize_ + pixels * header_.channels * sample + header_.libraryBytes + rowBytes;
}

void WholePicturePhoto::decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory* memory,
                                   const DecodingLimits& limits, std::vector<std::string>* warnings)
{
    // The budget is checked before anything is decoded, so an oversized photo fails without
    // allocating its samples.
    if (decodingBytes(scaleDenom) > limits.memoryBudget)
        throw ConversionError(memoryBudgetText(limits.memoryBudget));
    // own serves only when the caller lends no memory, and it lives until averaging ends.
    ByteBuffer own;
    std::string damaged;
    const SamplePicture picture = decodeWhole(memory != nullptr ? memory->samples : own, &damaged);
    // The fit, and the rows the sink takes, follow the header; a file whose picture says
    // otherwise is broken.
    if (picture.width != header_.geometry.width || picture.height != header_.geometry.height)
        throw ConversionError(formatErrorText(format_, text::kOtherSizeThanDeclared));
    averageBlocks(picture, scaleDenom, header_.toSrgb, sink);
    if (warnings != nullptr) {
        // The header's colour warning comes before the damage warning, and empty ones are skipped.
        // Nothing is added when decoding or averaging throws.
        for (const std::string& warning : {header_.colourWarning, damaged}) {
            if (!warning.empty())
                warnings->push_back(warning);
        }
    }
}

// Wide samples were converted as they were reduced to 8 bits.
void WholePicturePhoto::convertToSrgb(RgbPicture& picture) const
{
    // Wide pictures are left as they are.
    if (!header_.wide)
        header_.toSrgb.convertPicture(picture);
}

bool WholePicturePhoto::changesColours() const
{
    // False for wide samples or an empty conversion, so callers can skip gathering rows.
    return !header_.wide && static_cast<bool>(header_.toSrgb);
}

SamplePicture WholePicturePhoto::interleavedLayout() const
{
    SamplePicture picture;
    picture.width = header_.geometry.width;
    picture.height = header_.geometry.height;
    picture.channels = header_.channels;
    picture.wide = header_.wide;
    picture.bits = picture.wide ? 16 : 8;
    // Rows are packed with no padding, so stride equals the row's bytes.
    picture.stride = picture.rowBytes();
    return picture;
}

SamplePicture WholePicturePhoto::decodeCovering(int, int, ByteBuffer& samples)
{
    // By default the requested size is ignored and the whole picture is decoded, with no damage
    // reported.
    return decodeWhole(samples, nullptr);
}

PhotoPreview WholePicturePhoto::preview(int box)
{
    const PhotoGeometry& stored = header_.geometry;
    PhotoPreview preview = previewOf(stored);
    const PreviewSize size = storedPreviewSize(stored, box);
    // The preview decodes at full size, so it is held to the fixed budget at scale 1.
    if (decodingBytes(1) > kMemoryBudget)
        throw ConversionError(memoryBudgetText(kMemoryBudget));
    ByteBuffer samples;
    const SamplePicture picture = decodeCovering(size.width, size.height, samples);
    // The averaging reduces by coveringScale's factor, and fittedUpright does the rest of the
    // shrink and the turn.
    const int scale = coveringScale(picture.width, picture.height, size.width, size.height);
    RgbPicture averaged(scaledSide(picture.width, scale), scaledSide(picture.height, scale));
    PictureSink sink(averaged);
    averageBlocks(picture, scale, header_.toSrgb, sink);
    preview.picture = fittedUpright(std::move(averaged), size, stored.orientation);
    // Colours are converted after the turn. This does nothing for wide pictures.
    convertToSrgb(preview.picture);
    return preview;
}

}  // namespace druvenke
