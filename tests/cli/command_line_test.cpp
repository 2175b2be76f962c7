// druvenke-batch's option parsing, case by case.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command_line.h"

namespace druvenke {
namespace {

// Builds an argv as main would receive it: the program name first, then each arg, then a closing
// null pointer. The pointers point into args, which stays alive for the whole parseCommandLine
// call.
CommandLine parse(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"druvenke-batch"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    // The closing null pointer is in argv but not counted, so argc is size minus one; for {"dir"}
    // that gives argc 2.
    return parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

using Action = CommandLine::Action;

TEST(CommandLine, AcceptsShortAndLongOptionsBeforeTheFolder)
{
    // jobs is 0 in every case without -j or --jobs. names holds what comes after FOLDER, in the
    // order given.
    struct Case {
        std::vector<std::string> args;
        bool quiet;
        int jobs;
        std::string folder;
        std::vector<std::string> names;
    };
    // In a short-option cluster, -j takes the rest of its own argument as its number when there is
    // any rest: "-qj256" sets quiet, then jobs 256, while "-qj" takes the next argument, "3".
    const Case cases[] = {
        {{"dir"}, false, 0, "dir", {}},
        {{"-q", "dir", "a.jpg", "b.bmp"}, true, 0, "dir", {"a.jpg", "b.bmp"}},
        {{"--quiet", "dir"}, true, 0, "dir", {}},
        {{"-j", "4", "dir"}, false, 4, "dir", {}},
        {{"-j4", "dir"}, false, 4, "dir", {}},
        {{"-qj", "3", "dir"}, true, 3, "dir", {}},
        {{"-qj256", "dir"}, true, 256, "dir", {}},
        {{"--jobs", "2", "dir"}, false, 2, "dir", {}},
        {{"--jobs=2", "dir"}, false, 2, "dir", {}},
        {{"--jo=1", "--qu", "dir"}, true, 1, "dir", {}},       // unambiguous abbreviations
        {{"-j", "1", "-j", "2", "dir"}, false, 2, "dir", {}},  // the last one counts
        // "--" ends the options: what follows is FOLDER even when it looks like one.
        {{"--", "-q"}, false, 0, "-q", {}},
        {{"-q", "--", "--jobs", "-j"}, true, 0, "--jobs", {"-j"}},
        // After FOLDER everything is a name, options included.
        {{"dir", "-q", "--help", "--"}, false, 0, "dir", {"-q", "--help", "--"}},
        {{"-", "a.jpg"}, false, 0, "-", {"a.jpg"}},  // "-" alone is no option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine line = parse(c.args);
        // The problem text is printed with a failure, so a case that was wrongly refused shows the
        // reason it got.
        EXPECT_EQ(line.action, Action::Convert) << line.problem;
        EXPECT_EQ(line.quiet, c.quiet);
        EXPECT_EQ(line.jobs, c.jobs);
        EXPECT_EQ(line.folder, c.folder);
        EXPECT_EQ(line.names, c.names);
    }
}

TEST(CommandLine, HelpAndVersionWinOverWhatFollows)
{
    struct Case {
        std::vector<std::string> args;
        Action action;
    };
    // Help or Version is chosen even with FOLDER missing and with a bad option after it, as
    // "--bogus" shows; "--he" and "--vers" count as abbreviations.
    const Case cases[] = {
        {{"-h"}, Action::Help},           {{"--help", "dir"}, Action::Help},
        {{"-qh"}, Action::Help},          {{"--he"}, Action::Help},
        {{"--version"}, Action::Version}, {{"-q", "--version", "--bogus"}, Action::Version},
        {{"--vers"}, Action::Version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(parse(c.args).action, c.action);
    }
}

TEST(CommandLine, RefusesBadUsageNamingTheOptionAsSpelled)
{
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // Each text names the option as the user spelled it, without any "=value" part, and for a
    // cluster it names the bad letter alone. A number must be plain decimal digits from 1 to 256:
    // "0004", " 2", "2x" and an empty value after "=" are all refused.
    const Case cases[] = {
        {{}, "no FOLDER given"},
        {{"-q"}, "no FOLDER given"},
        {{"--"}, "no FOLDER given"},
        {{"--fast", "dir"}, "unknown option --fast"},
        {{"--fast=yes", "dir"}, "unknown option --fast"},
        {{"-x", "dir"}, "unknown option -x"},
        {{"-qx", "dir"}, "unknown option -x"},
        {{"--quiet", "-xq", "dir"}, "unknown option -x"},  // not the option before it
        {{"-V", "dir"}, "unknown option -V"},              // --version has no short form
        {{"--quiet=1", "dir"}, "unknown option --quiet"},
        {{"-j"}, "-j needs a number"},
        {{"-qj"}, "-j needs a number"},
        {{"--jobs"}, "--jobs needs a number"},
        {{"-j", "0", "dir"}, "-j takes a number from 1 to 256, not \"0\""},
        {{"-j0", "dir"}, "-j takes a number from 1 to 256, not \"0\""},
        {{"-j", "-3", "dir"}, "-j takes a number from 1 to 256, not \"-3\""},
        {{"--jobs", "257", "dir"}, "--jobs takes a number from 1 to 256, not \"257\""},
        {{"--jobs=", "dir"}, "--jobs takes a number from 1 to 256, not \"\""},
        {{"--jobs=0004", "dir"}, "--jobs takes a number from 1 to 256, not \"0004\""},
        {{"-j", "2x", "dir"}, "-j takes a number from 1 to 256, not \"2x\""},
        {{"-j", " 2", "dir"}, "-j takes a number from 1 to 256, not \" 2\""},
        {{"dir", "../a.jpg"}, "not a bare file name: \"../a.jpg\""},
        {{"dir", "a.jpg", ""}, "not a bare file name: \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine line = parse(c.args);
        // Every case in the table is a usage error, whatever its text.
        EXPECT_EQ(line.action, Action::Usage);
        EXPECT_EQ(line.problem, c.problem);
    }
}

}  // namespace
}  // namespace druvenke
