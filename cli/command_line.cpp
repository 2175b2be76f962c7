#include "cli/command_line.h"

namespace druvenke {
namespace {

CommandLine refused(std::string problem)
{
    CommandLine line;
    line.problem = std::move(problem);
    return line;
}

// N of --jobs N: a whole number from 1 to kMaxJobs, digits only; else 0.
int jobCount(const std::string& text)
{
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int jobs = std::stoi(text);
    return jobs <= kMaxJobs ? jobs : 0;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.size() < 2 || arg[0] != '-')
            break;
        if (arg == "--help") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (arg == "--jobs" || arg.rfind("--jobs=", 0) == 0) {
            const bool joined = arg != "--jobs";
            if (!joined && ++i >= argc)
                return refused("--jobs needs a number");
            const std::string count = joined ? arg.substr(7) : argv[i];
            line.jobs = jobCount(count);
            if (line.jobs == 0)
                return refused("--jobs takes a number from 1 to " + std::to_string(kMaxJobs) +
                               ", not \"" + count + "\"");
            continue;
        }
        if (arg != "--quiet")
            return refused("unknown option " + arg);
        line.quiet = true;
    }
    if (i >= argc)
        return refused("no FOLDER given");
    line.folder = argv[i++];
    for (; i < argc; ++i) {
        const std::string name = argv[i];
        // A row of the list is a bare name; anything else would reach outside FOLDER.
        if (name.empty() || name.find('/') != std::string::npos)
            return refused("not a bare file name: \"" + name + "\"");
        line.names.push_back(name);
    }
    line.action = CommandLine::Action::Convert;
    return line;
}

}  // namespace druvenke
