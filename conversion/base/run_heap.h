// The C library's heap while a run converts. The codec libraries allocate and free a picture
// (or a grid's tile) at a time; left to itself, glibc maps each such block afresh and gives it
// back at once, and the next photo pays a page fault for every page again, a tenth of a HEIC's
// conversion. During a run such blocks stay in the heap; when it ends, what the run freed goes
// back to the system and the heap's usual thresholds return.
#pragma once

namespace druvenke {

class RunHeap {
public:
    RunHeap();
    ~RunHeap();
    RunHeap(const RunHeap&) = delete;
    RunHeap& operator=(const RunHeap&) = delete;
};

}  // namespace druvenke
