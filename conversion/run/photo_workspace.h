// The memory a worker of a batch run keeps from photo to photo. Buffers allocated once and
// reused cost no page faults and no clearing for later photos, which a fresh allocation per
// photo would (about a third of a fresh process's time went there). Memory of the decoding
// budget (decoding_budget.h) is held only by photos being converted, so other buffers of a
// huge photo are not kept. The coefficient buffer of a big progressive photo is the one
// exception, since clearing fresh pages for it costs its decoding a fifth: it stays while
// the budget can hold it too, and is given back before the worker waits for the budget or
// for work, so that nobody waits for memory an idle worker keeps.
#pragma once

#include "conversion/base/byte_buffer.h"
#include "conversion/base/decoding_budget.h"
#include "conversion/base/rgb_picture.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/reading/reader_memory.h"

namespace druvenke {

struct PhotoWorkspace {
    ByteBuffer source;                   // a photo's bytes
    RgbPicture canvas;                   // the result's pixels
    EncodedJpeg result;                  // the encoded result until it is written
    ReaderMemory reader;                 // what the photo formats' readers reuse
    BudgetReservation keptCoefficients;  // the budget a big kept coefficient buffer holds

    // Buffers above this size are freed once their photo is done (the coefficient buffer only
    // when the budget cannot hold it).
    static constexpr std::size_t kKeptBetweenPhotos = std::size_t{64} << 20;

    // Frees the buffers not worth keeping once a photo is done.
    void releaseLargeBuffers();
    // Holds bytes of the budget in reservation instead of what it holds, waiting for them if
    // need be; a worker waits only with nothing held, so the memory it kept goes first.
    void holdBudget(BudgetReservation& reservation, std::size_t bytes);
    // Gives back the memory that holds budget between photos.
    void releaseBudgetHeld();
    bool holdsBudget() const { return keptCoefficients.held() > 0; }
};

}  // namespace druvenke
