// What processes used of the machine: processor time and page faults. The benchmarks count
// the decoder helper's and its children's with the program's own, as the helper's work is the
// photo's.
#pragma once

#include <cstdint>
#include <sys/resource.h>
#include <sys/types.h>

namespace druvenke::wall {

struct ProcessUsage {
    double processorSeconds = 0;  // user and system
    double systemSeconds = 0;
    std::uint64_t minorFaults = 0;
    std::uint64_t majorFaults = 0;

    ProcessUsage& operator+=(const ProcessUsage& other);
};

// What a process and the children it waited for used, as wait4 or getrusage report it.
ProcessUsage usageOf(const rusage& usage);

// What the running process pid has used itself so far (its children aside); nothing when it
// cannot be read. Its processor time is exact, its system time in the kernel's clock ticks.
ProcessUsage ownUsageOf(pid_t pid);

}  // namespace druvenke::wall
