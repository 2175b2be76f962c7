// How druvenke-decoder shuts itself in before it forks a child for a photo: every format's
// library loaded and set up, no root and no capabilities, in a user namespace of its own whose
// root is an empty folder where the system allows one (so no path of the machine can be seen),
// no file descriptors but its own four, limits on its stack, files, file sizes, core dumps and
// threads, the parent's death taking it along, and a system call filter that lets it compute,
// allocate, fork, run its decoders' threads and talk over its socket, and nothing else (no
// opening of files, no sockets, no programs, no shared memory but the exchange).
//
// A child adds its own limits for its one request and a stricter filter on top: no processes,
// no change of limits or filters, signals to itself only.
#pragma once

#include <cstddef>
#include <sys/types.h>
#include <vector>

#include "conversion/wall/decoder_service.h"

namespace druvenke::wall {

// The exchange memory's descriptor in the helper and its children: the only file they may map
// shared.
inline constexpr int kExchangeFd = 3;

// Dies with the thread of parent that started it; false when parent is already gone.
bool followParent(pid_t parent);

// Readies every format (each library loads and sets up what it does on first use), then
// leaves root, enters an empty root of its own where it can, and sets the limits and the
// filter. False when the system refused any of it but the empty root.
bool shutIn(const std::vector<HelperFormat>& formats);

// Whether shutIn gave the helper an empty root of its own.
bool hasEmptyRoot();

// In a freshly forked child: its memory (bytes of data, 0 to leave it as it is) and processor
// time (seconds; the hard limit a second later ends it whatever signals it blocks), then the
// child's filter. False when the system refused any of it.
bool shutChildIn(std::size_t memory, unsigned seconds);

}  // namespace druvenke::wall
