// The items a HEIF file's meta box lists, read just far enough to know what each declares
// before libheif decodes anything: its type, its data and its properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace druvenke {

struct HeifBox {
    std::string type;
    const std::uint8_t* body = nullptr;  // after the header
    std::size_t size = 0;
    std::size_t header = 0;
};

struct HeifExtent {
    const std::uint8_t* data;
    std::size_t size;
};

struct HeifItem {
    std::uint32_t id = 0;
    std::string type;                     // "hvc1", "av01", "grid", "iovl", "Exif"...
    std::vector<HeifExtent> extents;      // its data, in the file
    std::vector<std::size_t> properties;  // indices into HeifItems::properties

    std::vector<std::uint8_t> data() const;
};

struct HeifItems {
    std::vector<HeifItem> items;
    std::vector<HeifBox> properties;  // the ipco box's, in order
    // Items whose data, read again and again from the same bytes, add up to far more than the
    // file: reading them all would cost out of all proportion to the file.
    bool dataOutOfProportion = false;
};

// What the file's meta box says; what it does not say well is left out, for libheif to refuse.
HeifItems readHeifItems(const std::uint8_t* file, std::size_t size);

}  // namespace druvenke
