// What decoding one photo may cost, and how it goes about it.
#pragma once

#include <cstddef>

#include "conversion/base/memory_budget.h"

namespace druvenke {

struct DecodingLimits {
    // Bytes for the source, the decoder's buffers and the decoded picture together.
    std::size_t memoryBudget = kMemoryBudget;
    // Scans a picture may have: each costs a pass over the whole picture, and real photos have
    // a few dozen at most (a hand-made script of every band and refinement a few hundred).
    int scanLimit = 500;
    // At 1/8, a progressive JPEG's AC scans that the picture never reads are skipped unread
    // (see streamWithoutAcScans); false reads every scan, to compare against.
    bool skipUnreadScans = true;
    // The JPEG quality a photo that pre-converts (a bitmap) is first encoded at, where its
    // decoding does that too: behind the decoder wall.
    int intermediateQuality = 100;
};

}  // namespace druvenke
