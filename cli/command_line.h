// druvenke-batch's arguments: [-q|--quiet] [-k|--keep-going] [-j N|--jobs N] [--] FOLDER
// [NAME...], or
// -h|--help, or --version. Options come before FOLDER (getopt_long's rules: -jN, --jobs=N,
// bundled short options, unambiguous abbreviations of long ones); "--" ends them, so a folder
// may start with "-". Everything after FOLDER is a name, whatever it looks like.
#pragma once

#include <string>
#include <vector>

namespace druvenke {

struct CommandLine {
    enum class Action { Convert, Help, Version, Usage };
    Action action = Action::Usage;
    bool quiet = false;
    bool keepGoing = false;  // a photo that fails does not end the run
    int jobs = 0;            // threads to convert on; 0 for one per core
    std::string folder;
    std::vector<std::string> names;  // bare names, in the order given; empty for "all"
    std::string problem;             // why the arguments were refused (Action::Usage)
};

// Not reentrant: it runs getopt_long, whose state is global.
CommandLine parseCommandLine(int argc, const char* const* argv);

inline constexpr const char* kUsageLine =
    "usage: druvenke-batch [-q|--quiet] [-k|--keep-going] [-j N|--jobs N] [--] FOLDER [NAME...]";

// The most --jobs accepts: far more threads than cores only cost memory.
inline constexpr int kMaxJobs = 256;

}  // namespace druvenke
