// What a batch run is asked to do, as one value.
#pragma once

#include <string>
#include <vector>

#include "conversion/scaling/fit_to_box.h"

namespace druvenke {

// Asks a run to use one thread per processor core.
inline constexpr int kAllCores = 0;

// The box every photo is fitted into.
inline constexpr BoxSize kResultBox{640, 480};

struct RunRequest {
    // The folder whose output folder ("Foto per Tarvoleni") receives the results; a blank one
    // fails the run before anything is read or written.
    std::string photoFolder;
    // Where the photos are read from: normally photoFolder, but after a run the window's list
    // shows the output folder, and the user's selection there means those files.
    std::string sourceFolder;
    // Bare file names of sourceFolder, converted into 1.jpg, 2.jpg, ... in this order.
    std::vector<std::string> photos;
    BoxSize box = kResultBox;
    // The JPEG quality of a pre-converted photo's intermediate (a bitmap's).
    int intermediateQuality = 100;
    // Threads to convert on; kAllCores for one per core, 1 for the calling thread alone.
    int jobs = kAllCores;
    // A photo that fails is reported (photoFailed) and the run goes on, the later photos
    // taking the next numbers, so the results stay 1.jpg, 2.jpg, ... without a gap. Otherwise
    // the first photo that fails ends the run.
    bool keepGoing = false;
};

}  // namespace druvenke
