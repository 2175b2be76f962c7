#include "conversion/base/coefficient_memory.h"

#include <algorithm>

#include "conversion/base/large_pages.h"
#include "conversion/base/memory_budget.h"

namespace druvenke {

void CoefficientMemory::release()
{
    unmapLargeMemory(base_, reserved_);
    base_ = nullptr;
    reserved_ = used_ = 0;
}

void* CoefficientMemory::take(std::size_t bytes)
{
    if (bytes > reserved_) {
        release();
        // Address space only: pages are taken from the system as they are first written.
        // Where the address space is limited, just what this photo needs.
        std::size_t room = std::max(bytes, kMemoryBudget);
        void* base = mapLargeMemory(room, true);
        if (base == nullptr && room > bytes)
            base = mapLargeMemory(room = bytes, true);
        if (base == nullptr)
            return nullptr;
        base_ = base;
        reserved_ = room;
    }
    used_ = std::max(used_, bytes);
    return base_;
}

}  // namespace druvenke
