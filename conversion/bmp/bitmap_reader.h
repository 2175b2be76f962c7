// Our own reader of Windows bitmap (.bmp) files; no image library is involved.
//
// It reads a 14-byte file header starting with "BM", then either the 12-byte OS/2 core header
// (3-byte colour entries) or an info header of 40 bytes or more (OS/2 2.x 64, version 4 108,
// version 5 124; 4-byte colour entries), with a plane count of 1 and one of these pixel forms:
// - 1, 4 or 8 bits through a colour table of the used-colour count's length (2, 16 or 256
//   entries when the count is 0); indices past the table are black;
// - 16 bits as 5-5-5, 32 bits as 8-8-8 with the fourth byte dropped;
// - 16 or 32 bits with bit-field masks (three masks after a 40-byte header, the header's own
//   in longer ones; not in the OS/2 2.x header, whose compression 3 means Huffman), each mask
//   of any width scaled to 8 bits;
// - 24 bits;
// - RLE8 and RLE4 with end-of-line, delta and end-of-bitmap escapes, read up to the
//   end-of-bitmap or the end of the file;
// rows bottom-up (positive height) or top-down (negative height). Anything else, such as
// JPEG or PNG data, 2-bit pixels or OS/2 Huffman and RLE24 data, is not a valid bitmap.
//
// - Pixel data starts where the file header's offset points when that lies inside the file
//   at or past the end of the colour table; otherwise right after the table. Writers that
//   leave a gap before the pixels set the offset; writers that fill it with 0 never leave one.
// - Uncompressed data is the smaller of the rows the header implies (each padded to 4 bytes)
//   and what the file holds. Pixels missing from a short file are mid-grey, as a JPEG cut
//   short decodes, and the file is named as cut short ("Bitmap data is cut short"); only the
//   rows it holds are decoded. Pixels an RLE escape skips or its data never reaches are
//   black, as the system's own bitmaps start out, so the gap shows plainly instead of taking
//   a colour from the palette.
// - RLE data is at least a byte for every 512 pixels the header declares (pictures of up to
//   2^22 pixels excepted): real files, whose codes paint at most 255 pixels a pair of bytes,
//   hold far more, and a few bytes declaring a huge picture would cost seconds and hundreds
//   of megabytes to decode and pre-convert.
// - Each side is at most 65500 pixels, since JPEG can hold no more, and the picture at most
//   2^28 pixels (768 MiB), far above any camera photo; both are checked in 64 bits before
//   anything is allocated, so a small file claiming a huge picture fails at once. A picture
//   that must be decoded into storage also counts, with the file, against a memory budget.
// - A version-5 header may embed an ICC colour profile (PROFILE_EMBEDDED), which
//   BitmapFile::profile finds; the pixels are read as stored. A linked profile (PROFILE_LINKED,
//   a file name in the bitmap) is never opened, and other colour space fields are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/base/memory_budget.h"
#include "conversion/base/pixel_rows.h"
#include "conversion/base/rgb_picture.h"
#include "conversion/bmp/bitmap_layout.h"

namespace druvenke {

struct BitmapSize {
    int width = 0;
    int height = 0;
};

// The ICC profile a version-5 bitmap embeds: size 0 when there is none (or only a linked one).
struct BitmapProfile {
    const std::uint8_t* data = nullptr;  // inside the bitmap's bytes
    std::size_t size = 0;
    bool outsideFile = false;  // the header places it past the end of the file
};

// A bitmap whose headers are read once, when it is made; data must outlive it. Empty data is
// an empty bitmap. Throws ConversionError "Bitmap image is not valid" (no "BM", planes other
// than 1, a form listed above as unread, a side of 0 or too large a picture) or "Stream read
// error" (shorter than the file header, the info header, the masks or the colour table).
class BitmapFile {
public:
    BitmapFile(const std::uint8_t* data, std::size_t size);

    BitmapSize size() const { return {layout_.width, layout_.height}; }
    // The picture, rows from the top down. Throws memoryBudgetText when the file and the
    // picture's bytes exceed budget. For a short uncompressed file, *warning (when given)
    // becomes "Bitmap data is cut short".
    RgbPicture picture(std::size_t budget = kMemoryBudget, std::string* warning = nullptr) const;
    // The same picture as rows for the JPEG writer. Plain 24-bit rows that the file holds
    // whole are handed over where they lie in data (blue first), without a copy; any other
    // form is decoded into storage (its earlier memory freed first). Of a short uncompressed
    // file only the rows it holds are decoded; the missing rows all point at one grey row.
    // storage must outlive the rows. Throws and warns as picture() does.
    PixelRows rows(RgbPicture& storage, std::size_t budget = kMemoryBudget,
                   std::string* warning = nullptr) const;
    // The bytes rows() would take in storage.
    std::size_t storageBytes() const;
    BitmapProfile profile() const;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    BitmapLayout layout_;
};

// BitmapFile(data, size).picture(budget, warning), for a caller with no use for the headers.
RgbPicture readBitmap(const std::uint8_t* data, std::size_t size,
                      std::size_t budget = kMemoryBudget, std::string* warning = nullptr);

// BitmapFile(data, size).rows(storage, budget, warning).
PixelRows readBitmapRows(const std::uint8_t* data, std::size_t size, RgbPicture& storage,
                         std::size_t budget = kMemoryBudget, std::string* warning = nullptr);

}  // namespace druvenke
