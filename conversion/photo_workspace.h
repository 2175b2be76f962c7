// The memory a worker of a batch run keeps from photo to photo. Buffers allocated once and
// reused cost no page faults and no clearing for later photos, which a fresh allocation per
// photo would (about a third of a fresh process's time went there).
#pragma once

#include "conversion/byte_buffer.h"
#include "conversion/coefficient_memory.h"
#include "conversion/jpeg_writer.h"
#include "conversion/rgb_picture.h"

namespace druvenke {

struct PhotoWorkspace {
    ByteBuffer source;         // a photo's bytes
    RgbPicture canvas;         // the result's pixels
    RgbPicture bitmapPixels;   // a bitmap whose rows cannot be encoded where they lie
    EncodedJpeg intermediate;  // a bitmap's intermediate JPEG, which the resize then reads
    EncodedJpeg result;        // the encoded result until it is written
    CoefficientMemory coefficients;  // a progressive photo's coefficient buffer
};

}  // namespace druvenke
