// druvenke-batch's arguments: [--quiet] FOLDER [NAME...], or --help, or --version.
// Options come before FOLDER; "--" ends them, so a folder may start with "-". Everything
// after FOLDER is a name, whatever it looks like.
#pragma once

#include <string>
#include <vector>

namespace druvenke {

struct CommandLine {
    enum class Action { Convert, Help, Version, Usage };
    Action action = Action::Usage;
    bool quiet = false;
    std::string folder;
    std::vector<std::string> names;  // bare names, in the order given; empty for "all"
    std::string problem;             // why the arguments were refused (Action::Usage)
};

CommandLine parseCommandLine(int argc, const char* const* argv);

inline constexpr const char* kUsageLine = "usage: druvenke-batch [--quiet] FOLDER [NAME...]";

}  // namespace druvenke
