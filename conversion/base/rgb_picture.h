// A picture with 8 bits per colour channel, three bytes (red, green, blue) per pixel, rows
// stored from the top row down without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace druvenke {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbPicture() = default;
    // A picture of the given size, every pixel set to fill.
    RgbPicture(int w, int h, std::uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 3, fill)
    {
    }

    // Makes this a w x h picture of fill, keeping the memory it already has. Memory too small
    // for it is freed before more is taken, so that two pictures are never held at once.
    void reshape(int w, int h, std::uint8_t fill)
    {
        const std::size_t bytes = static_cast<std::size_t>(w) * h * 3;
        if (bytes > pixels.capacity())
            std::vector<std::uint8_t>().swap(pixels);
        width = w;
        height = h;
        pixels.assign(bytes, fill);
    }

    bool empty() const { return width <= 0 || height <= 0; }
    std::size_t stride() const { return static_cast<std::size_t>(width) * 3; }
    std::uint8_t* row(int y) { return pixels.data() + stride() * y; }
    const std::uint8_t* row(int y) const { return pixels.data() + stride() * y; }
};

}  // namespace druvenke
