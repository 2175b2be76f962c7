// What the reader takes from a PNG's chunks itself, before libspng reads the file: libspng
// drops a damaged or oversized colour profile without a word, fails the whole photo on one
// that inflates past its cache or on an empty eXIf chunk, and does not know cICP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace druvenke {

struct PngColourChunks {
    bool hasCicp = false;  // a cICP chunk of RGB colours: its H.273 codes
    int primaries = 0;
    int transfer = 0;
    bool hasProfile = false;            // an iCCP chunk, whether or not it could be read
    std::vector<std::uint8_t> profile;  // its profile, inflated
    std::string profileWarning;         // why it cannot be used, else ""
    // The file ends inside an IDAT chunk, which now claims only what is there: libspng must
    // use its data without a CRC to check.
    bool cutPixelData = false;
};

// Walks the chunks of the PNG in data[0, size), as far as the file holds them whole. Reads
// cICP and iCCP, and hides iCCP and empty eXIf chunks from libspng by renaming them in data
// (their CRCs made anew). An IDAT chunk the file ends in is cut in data to what is there, so
// that the rows it holds decode, as they do where the data has several chunks. Throws
// ConversionError "PNG error: reached chunk/cache limits" for a chunk other than IDAT longer
// than limit that the file holds whole.
PngColourChunks readColourChunks(std::uint8_t* data, std::size_t size, std::size_t limit);

}  // namespace druvenke
