// The numbered results an earlier, longer run left in an output folder. A completed run puts
// them away, so that the folder holds its own results alone and one upload never mixes two
// runs.
#pragma once

#include "conversion/files/output_folder_lock.h"
#include "conversion/run/run_completion.h"

namespace druvenke {

// Moves to the Trash every regular file of the held output folder named resultName(n) with n
// above count: a run writes only 1 to count, and its lock kept every other run out, so each
// of them is an earlier run's, whatever its time stamp says (a camera's clock, a restored
// backup). Never deletes. A run that converted nothing moves nothing. A folder that cannot be
// read gives nothing moved; nothing here throws.
EarlierResults trashEarlierResults(const OutputFolderLock& folder, int count);

}  // namespace druvenke
