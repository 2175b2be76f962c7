// The whole-picture coefficient buffer libjpeg needs for a progressive photo (tens of MB for a
// camera photo), kept from one photo to the next. libjpeg allocates it afresh for every photo:
// new pages from the system, each faulted in and cleared by the kernel before libjpeg clears
// it again, about a fifth of the time of a progressive photo. Taken from here, a worker pays
// for its pages once; it still clears what each photo uses, as libjpeg must have it zeroed.
//
// The room is one range of address space reserved at once for the largest buffer the decoding
// budget allows, of which a photo uses the start: a larger photo after a smaller one faults in
// only the pages the smaller one never reached, and nothing is copied or faulted twice.
//
// Used by one thread at a time. Its memory goes back to the system when it is released or
// destroyed.
#pragma once

#include <cstddef>

namespace druvenke {

class CoefficientMemory {
public:
    CoefficientMemory() = default;
    ~CoefficientMemory() { release(); }
    CoefficientMemory(const CoefficientMemory&) = delete;
    CoefficientMemory& operator=(const CoefficientMemory&) = delete;

    // Bytes of the room that photos have used so far (resident once written).
    std::size_t held() const { return used_; }
    // Gives the memory back to the system.
    void release();

    // Room for at least bytes (its contents undefined), or null when the system has none.
    void* take(std::size_t bytes);

private:
    void* base_ = nullptr;
    std::size_t reserved_ = 0;
    std::size_t used_ = 0;
};

}  // namespace druvenke
