// The C library's heap while a run converts. The codec libraries allocate and free a picture
// (or a grid's tile) at a time; left to itself, glibc maps each such block afresh and gives it
// back at once, and the next photo pays a page fault for every page again, a tenth of a HEIC's
// conversion. During a run such blocks stay in the heap; when it ends, what the run freed goes
// back to the system and the heap's usual thresholds return.
#pragma once

namespace druvenke {

// Moves the heap's free end to a large page's boundary, where the C library was told to use
// large pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1, which only advises whole large pages of
// what the heap grows by). What this process, or a process it forks, allocates from there on
// then faults in 2 MiB at a time rather than 4 KiB; nothing is touched, so the few megabytes
// skipped hold no memory.
void startHeapOnLargePages();

class RunHeap {
public:
    RunHeap();
    ~RunHeap();
    RunHeap(const RunHeap&) = delete;
    RunHeap& operator=(const RunHeap&) = delete;
};

}  // namespace druvenke
