#include "cli/command_line.h"

#include <algorithm>
#include <getopt.h>

namespace druvenke {
namespace {

constexpr int kVersionOption = 256;  // a long option without a short form

constexpr option kLongOptions[] = {
    {"quiet", no_argument, nullptr, 'q'},
    {"keep-going", no_argument, nullptr, 'k'},
    {"jobs", required_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};
// "+": stop at the first non-option (FOLDER); ":": report a missing argument apart.
constexpr const char* kShortOptions = "+:qkj:h";

CommandLine refused(std::string problem)
{
    CommandLine line;
    line.problem = std::move(problem);
    return line;
}

CommandLine action(CommandLine::Action what)
{
    CommandLine line;
    line.action = what;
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

// The option as the user spelled it, for a message about it: arg is the argument it was read
// from, "--name[=value]" for a long one, else a bundle of short ones such as "-qx".
std::string spelled(const std::string& arg, int shortOption)
{
    if (arg.rfind("--", 0) == 0)
        return arg.substr(0, arg.find('='));
    return std::string("-") + static_cast<char>(shortOption);
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    // 0 makes glibc start over, so that every call parses from the beginning.
    optind = 0;
    opterr = 0;
    // With "+" getopt_long does not permute, so argv is only read.
    char* const* args = const_cast<char* const*>(argv);
    for (;;) {
        // getopt_long moves optind on only when it leaves an argument, so the option it
        // returns was read from this one (the first call moves 0 to 1).
        const int at = std::max(optind, 1);
        const std::string arg = at < argc ? argv[at] : "";
        const int c = getopt_long(argc, args, kShortOptions, kLongOptions, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case 'q':
            line.quiet = true;
            break;
        case 'k':
            line.keepGoing = true;
            break;
        case 'j':
            line.jobs = jobCount(optarg);
            if (line.jobs == 0)
                return refused(spelled(arg, 'j') + " takes a number from 1 to " +
                               std::to_string(kMaxJobs) + ", not \"" + optarg + "\"");
            break;
        case 'h':
            return action(CommandLine::Action::Help);
        case kVersionOption:
            return action(CommandLine::Action::Version);
        case ':':
            return refused(spelled(arg, optopt) + " needs a number");
        default:
            // An unknown long option leaves optopt at 0; an ambiguous one is unknown too.
            return refused("unknown option " + spelled(arg, optopt));
        }
    }
    int i = optind;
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
