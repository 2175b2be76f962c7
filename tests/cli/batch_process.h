// The real druvenke-batch started as a process of its own, for the end-to-end tests.
#pragma once

#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/child_process.h"

namespace druvenke {

using test::Outcome;

inline std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    // A pty's master reports EIO once the child has closed its side.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// A running druvenke-batch whose stdout and stderr go to files of its own scratch folder,
// unless stderrFd is given, which then becomes the program's stderr. With a wrapper (a
// command and its arguments, found on PATH), the wrapper is started with the program's path
// and args after its own. program is the build of druvenke-batch to run.
class Batch : public test::ChildProcess {
public:
    explicit Batch(const std::vector<std::string>& args, int stderrFd = -1,
                   const std::vector<std::string>& wrapper = {},
                   const char* program = DRUVENKE_BATCH)
        : ChildProcess(commandLine(args, wrapper, program), nullptr, stderrFd)
    {
    }

private:
    static std::vector<std::string> commandLine(const std::vector<std::string>& args,
                                                const std::vector<std::string>& wrapper,
                                                const char* program)
    {
        std::vector<std::string> command = wrapper;
        command.push_back(program);
        command.insert(command.end(), args.begin(), args.end());
        return command;
    }
};

inline Outcome runBatch(const std::vector<std::string>& args, int stderrFd = -1)
{
    return Batch(args, stderrFd).outcome();
}

// The two lines of a failing photo, as druvenke-batch prints them.
inline std::string photoFailed(int n, const std::string& name, const std::string& text)
{
    return "druvenke-batch: photo " + std::to_string(n) + " \"" + name + "\" failed:\n" + text +
           ".\n";
}

}  // namespace druvenke
