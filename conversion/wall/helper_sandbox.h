// How druvenke-decoder shuts itself in before it reads a photo: no file descriptors but its
// own four, limits on its stack, files, file sizes and core dumps, the parent's death taking
// it along, and a system call filter that lets it compute, allocate, run its decoders'
// threads and talk over its socket, and nothing else (no opening of files, no sockets, no
// programs). Everything it needs is loaded first.
#pragma once

#include <sys/types.h>
#include <vector>

#include "conversion/wall/decoder_service.h"

namespace druvenke::wall {

// Dies with the thread of parent that started it; false when parent is already gone.
bool followParent(pid_t parent);

// Readies every format (each library loads and sets up what it does on first use), then
// sets the limits and the filter. False when the system refused any of it.
bool shutIn(const std::vector<HelperFormat>& formats);

}  // namespace druvenke::wall
