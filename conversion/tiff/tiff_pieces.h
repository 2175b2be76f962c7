// The pixels of a TIFF read from the pieces (strips or tiles) it is stored in, private to the
// TIFF reader: as stored, a band at a time as the averaging asks for the rows, or whole
// through libtiff's RGBA reader for every other form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <tiffio.h>

#include "conversion/base/byte_buffer.h"
#include "conversion/base/sample_picture.h"
#include "conversion/base/sample_rows.h"
#include "conversion/colour/colour_profile.h"
#include "conversion/tiff/tiff_layout.h"
#include "conversion/tiff/tiff_source.h"

namespace druvenke {

// The rows of a picture stored as the picture has them, read band by band (a strip, or a row
// of tiles) as they are asked for, top to bottom, so that the whole picture is never held.
// Rows below a band that fails come out mid-grey, and the photo is named as damaged. Throws
// the TIFF error text when the first band fails.
class TiffRows final : public SampleRows {
public:
    TiffRows(TIFF* tiff, TiffSource& source, const TiffLayout& layout, const SrgbConversion& inks,
             const SamplePicture& picture, ByteBuffer& memory, std::string* damaged);

    void copyRow(int y, std::uint8_t* out) const override;

private:
    bool readBand(std::uint32_t top) const;
    bool readStrip(std::uint32_t top) const;
    bool readTiles(std::uint32_t top) const;

    TIFF* tiff_;
    TiffSource& source_;
    const TiffLayout& layout_;
    const SrgbConversion& inks_;
    SamplePicture picture_;
    ByteBuffer& memory_;
    std::string* damaged_;
    std::size_t stored_;      // bytes a stored pixel
    std::size_t bandStride_;  // bytes a row of the band
    mutable std::uint32_t bandTop_ = 0;
    mutable std::uint32_t failedAt_ = UINT32_MAX;
};

// Reads the whole picture (8 bits, RGB) into out through libtiff's RGBA reader, its alpha
// composited onto white. Throws the TIFF error text when it fails.
void readTiffRgba(TIFF* tiff, TiffSource& source, const SamplePicture& picture, std::uint8_t* out);

}  // namespace druvenke
