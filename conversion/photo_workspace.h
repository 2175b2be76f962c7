// The memory a worker of a batch run keeps from photo to photo. Buffers allocated once and
// reused cost no page faults and no clearing for later photos, which a fresh allocation per
// photo would (about a third of a fresh process's time went there). Buffers of a huge photo
// are not kept: only a photo being converted holds memory of the decoding budget
// (decoding_budget.h), and an idle worker must not hold a second one outside it.
#pragma once

#include "conversion/byte_buffer.h"
#include "conversion/coefficient_memory.h"
#include "conversion/jpeg_writer.h"
#include "conversion/rgb_picture.h"

namespace druvenke {

struct PhotoWorkspace {
    ByteBuffer source;               // a photo's bytes
    RgbPicture canvas;               // the result's pixels
    RgbPicture bitmapPixels;         // a bitmap whose rows cannot be encoded where they lie
    EncodedJpeg intermediate;        // a bitmap's intermediate JPEG, which the resize reads
    EncodedJpeg result;              // the encoded result until it is written
    CoefficientMemory coefficients;  // a progressive photo's coefficient buffer

    // Buffers above this size are freed once their photo is done.
    static constexpr std::size_t kKeptBetweenPhotos = std::size_t{64} << 20;

    void releaseLargeBuffers()
    {
        if (source.capacity() > kKeptBetweenPhotos)
            source.release();
        if (coefficients.held() > kKeptBetweenPhotos)
            coefficients.release();
        for (RgbPicture* picture : {&canvas, &bitmapPixels}) {
            if (picture->pixels.capacity() > kKeptBetweenPhotos)
                *picture = RgbPicture();
        }
        for (EncodedJpeg* encoded : {&intermediate, &result}) {
            if (encoded->capacity > kKeptBetweenPhotos)
                *encoded = EncodedJpeg();
        }
    }
};

}  // namespace druvenke
