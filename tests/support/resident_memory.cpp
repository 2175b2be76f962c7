/*
 * Multiplies the second field of /proc/self/statm, the resident page count, by the page size; 0
 * when the file is missing or unreadable.
 */
#include "tests/support/resident_memory.h"

#include <cstdio>
#include <unistd.h>

namespace druvenke::test {

std::size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace druvenke::test
