#include "conversion/jpeg/kept_coefficients.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

#include "conversion/base/large_pages.h"
#include "conversion/base/memory_budget.h"
#include "conversion/jpeg/libjpeg_errors.h"

namespace druvenke {
namespace {

// One virtual block array as libjpeg's memory manager would hold it in memory. Lives in the
// codec's image pool; its blocks live in the CoefficientMemory.
struct KeptArray {
    JBLOCKARRAY rows;
    JDIMENSION rowCount;
    JDIMENSION blocksPerRow;
    JDIMENSION maxAccess;
    JDIMENSION firstUndefinedRow;  // rows from here on were never written
    bool preZero;
    KeptArray* next;
};

KeptCoefficients& keptOf(j_common_ptr codec)
{
    return *static_cast<KeptCoefficients*>(codec->client_data);
}

jvirt_barray_ptr requestArray(j_common_ptr codec, int pool, boolean preZero,
                              JDIMENSION blocksPerRow, JDIMENSION rowCount, JDIMENSION maxAccess)
{
    if (pool != JPOOL_IMAGE)
        failLibjpeg(codec, JERR_BAD_POOL_ID);
    KeptCoefficients& kept = keptOf(codec);
    auto* array = static_cast<KeptArray*>(
        (*kept.original.alloc_small)(codec, JPOOL_IMAGE, sizeof(KeptArray)));
    *array = KeptArray{nullptr,
                       rowCount,
                       blocksPerRow,
                       maxAccess,
                       0,
                       preZero != FALSE,
                       static_cast<KeptArray*>(kept.arrays)};
    kept.arrays = array;
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

std::size_t bytesOf(const KeptArray& array)
{
    return static_cast<std::size_t>(array.blocksPerRow) * array.rowCount * sizeof(JBLOCK);
}

void realizeArrays(j_common_ptr codec)
{
    KeptCoefficients& kept = keptOf(codec);
    std::size_t total = 0;
    for (auto* a = static_cast<KeptArray*>(kept.arrays); a != nullptr; a = a->next)
        total += bytesOf(*a);
    if (total > kept.limit)
        failLibjpeg(codec, JERR_NO_BACKING_STORE);  // as libjpeg over its memory limit
    JBLOCK* blocks = total > 0 ? static_cast<JBLOCK*>(kept.memory->take(total)) : nullptr;
    if (total > 0 && blocks == nullptr)
        failLibjpeg(codec, JERR_OUT_OF_MEMORY);
    for (auto* a = static_cast<KeptArray*>(kept.arrays); a != nullptr; a = a->next) {
        a->rows = static_cast<JBLOCKARRAY>(
            (*kept.original.alloc_small)(codec, JPOOL_IMAGE, a->rowCount * sizeof(JBLOCKROW)));
        for (JDIMENSION r = 0; r < a->rowCount; ++r, blocks += a->blocksPerRow)
            a->rows[r] = blocks;
    }
    // libjpeg's own arrays (sample arrays of two-pass colour quantization) as before.
    (*kept.original.realize_virt_arrays)(codec);
}

// libjpeg's rules for an array held in memory: rows are handed out in order, and a row is
// cleared the first time it is reached when the array asked for that.
JBLOCKARRAY accessArray(j_common_ptr codec, jvirt_barray_ptr handle, JDIMENSION startRow,
                        JDIMENSION rowCount, boolean writable)
{
    KeptArray& array = *reinterpret_cast<KeptArray*>(handle);
    const JDIMENSION endRow = startRow + rowCount;
    if (endRow > array.rowCount || rowCount > array.maxAccess || array.rows == nullptr)
        failLibjpeg(codec, JERR_BAD_VIRTUAL_ACCESS);
    if (array.firstUndefinedRow < endRow) {
        JDIMENSION undefinedRow = array.firstUndefinedRow;
        if (undefinedRow < startRow) {
            if (writable)  // a writer skipped rows
                failLibjpeg(codec, JERR_BAD_VIRTUAL_ACCESS);
            undefinedRow = startRow;
        }
        if (writable)
            array.firstUndefinedRow = endRow;
        if (!array.preZero && !writable)
            failLibjpeg(codec, JERR_BAD_VIRTUAL_ACCESS);
        if (array.preZero)
            for (JDIMENSION r = undefinedRow; r < endRow; ++r)
                std::memset(array.rows[r], 0, array.blocksPerRow * sizeof(JBLOCK));
    }
    return array.rows + startRow;
}

}  // namespace

void takeCoefficientsFrom(jpeg_decompress_struct* codec, KeptCoefficients& kept)
{
    kept.arrays = nullptr;
    kept.original = *codec->mem;
    codec->client_data = &kept;
    codec->mem->request_virt_barray = requestArray;
    codec->mem->realize_virt_arrays = realizeArrays;
    codec->mem->access_virt_barray = accessArray;
}

}  // namespace druvenke
