// What a completed run did, as its observer hears it at the end.
#pragma once

#include <string>
#include <vector>

namespace druvenke {

// How many earlier results went to the Trash, and how many stayed because no Trash could
// take them.
struct EarlierResults {
    int trashed = 0;
    int kept = 0;
};

struct RunCompletion {
    int converted = 0;
    // The photos converted although their data is damaged (bare names, in list order).
    std::vector<std::string> damaged;
    EarlierResults earlier;
    // The photos that failed in a run that keeps going (bare names, in list order).
    std::vector<std::string> failed{};
};

}  // namespace druvenke
