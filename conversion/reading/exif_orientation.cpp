/*
 * Reads the EXIF orientation tag with libexif. A bare chunk is first given the APP1 segment's
 * header, so that one loader reads both forms.
 */
#include "conversion/reading/exif_orientation.h"

#include <cstring>
#include <vector>

#include <libexif/exif-data.h>

namespace druvenke {

int exifOrientation(const unsigned char* app1, std::size_t size)
{
    ExifData* exif = exif_data_new();
    // Without an ExifData object there is nothing to read, so the result is the default
    // orientation 1.
    if (exif == nullptr)
        return 1;
    // The load result is not checked. Only an orientation entry that passes the tests below
    // replaces the default 1.
    exif_data_load_data(exif, app1, static_cast<unsigned int>(size));
    int orientation = 1;
    if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION)) {
        if (entry->format == EXIF_FORMAT_SHORT && entry->components == 1 && entry->data) {
            // The byte order comes from the EXIF data itself, so both little- and big-endian
            // streams read right.
            const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
            if (value >= 1 && value <= 8)
                orientation = value;
        }
    }
    // Frees the data on every path after it was created.
    exif_data_unref(exif);
    return orientation;
}

int exifOrientationOfChunk(const unsigned char* data, std::size_t size)
{
    static const unsigned char kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    // A chunk that already starts with the header is read as it is. Otherwise a 100-byte TIFF
    // stream is copied into a 106-byte segment.
    if (size >= sizeof kHeader && std::memcmp(data, kHeader, sizeof kHeader) == 0)
        return exifOrientation(data, size);
    std::vector<unsigned char> segment(kHeader, kHeader + sizeof kHeader);
    segment.insert(segment.end(), data, data + size);
    return exifOrientation(segment.data(), segment.size());
}

}  // namespace druvenke
