/*
 * Frees a worker's large reusable buffers between photos and gives back its budget-held memory.
 * Any buffer over kKeptBetweenPhotos is dropped, except a coefficient buffer that keptCoefficients
 * can cover. holdBudget lets go of everything budget-held before it waits.
 */
#include "conversion/run/photo_workspace.h"

namespace druvenke {

void PhotoWorkspace::releaseLargeBuffers()
{
    for (ByteBuffer* bytes : {&source, &reader.samples}) {
        if (bytes->capacity() > kKeptBetweenPhotos)
            bytes->release();
    }
    // tryGrow is only tried here, so a coefficient buffer the budget cannot take at once is freed
    // along with its reservation.
    if (reader.coefficients.held() > kKeptBetweenPhotos &&
        !keptCoefficients.tryGrow(reader.coefficients.held()))
        releaseBudgetHeld();
    for (RgbPicture* picture : {&canvas, &reader.decoded}) {
        if (picture->pixels.capacity() > kKeptBetweenPhotos)
            *picture = RgbPicture();
    }
    for (EncodedJpeg* encoded : {&reader.intermediate, &result}) {
        if (encoded->bytes.capacity() > kKeptBetweenPhotos)
            encoded->bytes.release();
    }
}

void PhotoWorkspace::holdBudget(BudgetReservation& reservation, std::size_t bytes)
{
    reservation.release();
    if (reservation.tryGrow(bytes))
        return;
    // Nothing budget-held is left, so hold waits only on memory that other workers use.
    releaseBudgetHeld();
    reservation.hold(bytes);
}

void PhotoWorkspace::releaseBudgetHeld()
{
    reader.coefficients.release();
    keptCoefficients.release();
}

}  // namespace druvenke
