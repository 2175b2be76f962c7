// libtiff opened on a photo's bytes in memory, private to the TIFF reader: the first page,
// within the memory budget, and what libtiff says about it kept for the photo's own texts
// (never printed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <tiffio.h>

namespace druvenke {

inline constexpr const char* kTiffFormat = "TIFF";

// The bytes of the file, as libtiff reads them through its client procedures, and what it
// says: its first error, and its warnings while the pixels are read.
struct TiffSource {
    TiffSource(const std::uint8_t* bytes, std::size_t length) : data(bytes), size(length) {}

    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::string error;
    std::string warning;
    bool decoding = false;
};

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffClose>;

// Opens the first page from the start of source's bytes. Throws the TIFF error text: libtiff's
// first error, else that it is not a TIFF file.
Tiff openTiff(TiffSource& source);

// Throws the TIFF error text of libtiff's first error, else of otherwise.
[[noreturn]] void failTiff(const TiffSource& source, const char* otherwise);

// A tag's value, its default where the file has none, or otherwise where libtiff knows none.
template <typename T>
T tiffField(TIFF* tiff, ttag_t tag, T otherwise)
{
    T value = otherwise;
    return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : otherwise;
}

}  // namespace druvenke
