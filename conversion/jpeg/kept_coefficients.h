// The hook that makes libjpeg take a progressive photo's coefficient buffer from a
// CoefficientMemory: private to the JPEG reader, the one place that sees libjpeg's memory
// manager.
#pragma once

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include "conversion/base/coefficient_memory.h"

namespace druvenke {

// What a codec needs to take its coefficient buffer from a CoefficientMemory. Plain data: it
// lives beside the codec, across its setjmp.
struct KeptCoefficients {
    CoefficientMemory* memory;
    std::size_t limit;  // bytes the buffer may take; more fails as libjpeg's memory limit
    void* arrays;       // the codec's arrays, in libjpeg's image pool
    jpeg_memory_mgr original;
};

// Makes codec (created, its header not yet read) take its whole-picture coefficient buffer
// from kept.memory. Uses codec->client_data.
void takeCoefficientsFrom(jpeg_decompress_struct* codec, KeptCoefficients& kept);

}  // namespace druvenke
