// The working memory a photo reader may reuse from one photo to the next. A worker of a run
// keeps one (run/photo_workspace.h); a single conversion may make its own.
#pragma once

#include "conversion/base/byte_buffer.h"
#include "conversion/base/coefficient_memory.h"
#include "conversion/base/encoded_jpeg.h"
#include "conversion/base/rgb_picture.h"

namespace druvenke {

struct ReaderMemory {
    RgbPicture decoded;              // a picture decoded whole before it is scaled or encoded
    ByteBuffer samples;              // the same in a library's own layout (RGBA, 16 bits)
    EncodedJpeg intermediate;        // a pre-conversion's JPEG, which the resize then reads
    CoefficientMemory coefficients;  // a progressive JPEG's coefficient buffer
};

}  // namespace druvenke
