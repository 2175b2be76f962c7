// Everything a run needs from the window, copied on the window's thread when the run starts.
// None of it can change during a run (the window takes no input meanwhile), so the run's
// thread reads the copy instead of the controls.
#pragma once

#include <vector>

#include "conversion/run/run_request.h"

namespace druvenke {

struct RunSnapshot {
    RunRequest request;          // the selected rows' photos, in list order
    std::vector<bool> selected;  // one flag per row of the list, for the gauge
};

}  // namespace druvenke
