// Every value a run reads from the window, copied on the window's thread when the run
// starts. None of them can change during a run (the window takes no input meanwhile), so
// the run's thread reads the copy instead of the controls.
#pragma once

#include <string>
#include <vector>

namespace druvenke {

struct RunSnapshot {
    std::string photoFolder;  // the folder pane's text
    std::string listFolder;
    std::vector<std::string> names;  // the file list's rows in display order
    std::vector<bool> selected;      // one flag per row
    // The hidden settings, by the names the run asks for them.
    int W = 0;
    int H = 0;
    int sKompres = 0;
    int cBit = 0;
};

}  // namespace druvenke
