// A photo's stored size and the turn that makes it upright: the one place that knows which
// EXIF orientations swap the sides.
#pragma once

namespace druvenke {

struct PhotoGeometry {
    int width = 0;  // as stored, before any turn
    int height = 0;
    int orientation = 1;  // EXIF orientation: 1 upright, 2 to 8 turned or mirrored

    // Orientations 5 to 8 turn the picture by a quarter: its sides change places.
    bool swapsSides() const { return orientation >= 5 && orientation <= 8; }
    int uprightWidth() const { return swapsSides() ? height : width; }
    int uprightHeight() const { return swapsSides() ? width : height; }
};

}  // namespace druvenke
