// A row sink that copies the rows into a picture of their size, for a caller that wants the
// picture whole (a preview, a test).
#pragma once

#include <algorithm>
#include <cstdint>

#include "conversion/base/decoded_row_sink.h"
#include "conversion/base/rgb_picture.h"

namespace druvenke {

class PictureSink final : public DecodedRowSink {
public:
    // picture must have the rows' size and outlive the sink.
    explicit PictureSink(RgbPicture& picture) : picture_(picture) {}
    void takeRow(int y, const std::uint8_t* pixels) override
    {
        std::copy(pixels, pixels + picture_.stride(), picture_.row(y));
    }

private:
    RgbPicture& picture_;
};

}  // namespace druvenke
