// What the first page's directory says, private to the TIFF reader: the picture's size and
// orientation, its samples and colours, whether they are read as stored or through libtiff's
// RGBA reader, the pieces (strips or tiles) they are stored in, and what reading them holds,
// all checked before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include <tiffio.h>

#include "conversion/tiff/tiff_source.h"

namespace druvenke {

// The pieces the picture is stored in: strips as wide as the picture, or tiles. A strip ends
// with the picture; a tile is whole even where it overhangs it, and libtiff decodes it whole.
struct TiffPieces {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct TiffLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int orientation = 1;  // 1 to 8, as EXIF's
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    int bits = 8;
    int samples = 3;   // stored a pixel
    int colour = 3;    // of which colour: 1 grey, 3 RGB, 4 CMYK
    int alphaAt = -1;  // the sample that is alpha, or -1
    bool premultiplied = false;
    bool asStored = true;  // else the RGBA reader
    bool tiled = false;
    TiffPieces pieces;  // read as stored only
    // What libtiff and the reading hold while decoding besides the decoded picture.
    std::size_t libraryBytes = 0;

    std::size_t storedPixelBytes() const
    {
        return static_cast<std::size_t>(samples) * static_cast<std::size_t>(bits / 8);
    }
    // What reading the pieces as stored holds: a band of the picture's width as tall as a
    // piece, and for tiles one tile beside it.
    std::size_t storedPiecesBytes() const
    {
        const std::size_t band = storedPixelBytes() * width * pieces.height;
        return band + (tiled ? storedPixelBytes() * pieces.width * pieces.height : 0);
    }
    // 16-bit samples, which only RGB read as stored keeps.
    bool wide() const { return asStored && bits == 16 && colour == 3; }
    // Of the decoded picture: 4 with the alpha read as stored, else 3.
    int channels() const { return asStored && alphaAt >= 0 ? 4 : 3; }
};

// Reads and checks the layout of tiff's first page. Throws the TIFF error text when its sides
// or pieces are none a picture has.
TiffLayout readTiffLayout(TIFF* tiff, const TiffSource& source);

}  // namespace druvenke
