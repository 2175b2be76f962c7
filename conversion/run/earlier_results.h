// The numbered results an earlier, longer run left in an output folder. A completed run puts
// them away, so that the folder holds its own results alone and one upload never mixes two
// runs.
#pragma once

#include <string>
#include <time.h>

#include "conversion/run/run_completion.h"

namespace druvenke {

// The moment a run starts, on the clock the kernel stamps files with, so that a file written
// after it is never taken for older.
timespec runStartTime();

// Moves to the Trash every regular file of outputFolder named resultName(n) with n above count
// and last modified before runStart; never deletes. A run that converted nothing moves
// nothing. A folder that cannot be read gives nothing moved; nothing here throws.
EarlierResults trashEarlierResults(const std::string& outputFolder, int count,
                                   const timespec& runStart);

}  // namespace druvenke
