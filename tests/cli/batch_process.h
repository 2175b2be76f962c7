// The real druvenke-batch started as a process of its own, for the end-to-end tests.
#pragma once

#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"

extern char** environ;

namespace druvenke {

struct Outcome {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;     // the signal that ended it, or 0
    long peakKilobytes = 0;
    std::string out;
    std::string err;
};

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
// and args after its own.
class Batch {
public:
    explicit Batch(const std::vector<std::string>& args, int stderrFd = -1,
                   const std::vector<std::string>& wrapper = {})
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath().c_str(), O_WRONLY | O_CREAT, 0600);
        if (stderrFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, errPath().c_str(), O_WRONLY | O_CREAT,
                                             0600);
        std::vector<char*> argv;
        for (const std::string& arg : wrapper)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(const_cast<char*>(DRUVENKE_BATCH));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    pid_t pid() const { return pid_; }

    // Waits for the program to end.
    Outcome outcome()
    {
        Outcome outcome;
        int status = 0;
        rusage usage {};
        if (pid_ > 0 && ::wait4(pid_, &status, 0, &usage) == pid_) {
            outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            outcome.peakKilobytes = usage.ru_maxrss;
        }
        const auto text = [](const std::string& path) {
            const std::vector<std::uint8_t> bytes = test::readFileBytes(path);
            return std::string(bytes.begin(), bytes.end());
        };
        outcome.out = text(outPath());
        outcome.err = text(errPath());
        return outcome;
    }

private:
    std::string outPath() const { return scratch_.file("out"); }
    std::string errPath() const { return scratch_.file("err"); }

    test::TempFolder scratch_;
    pid_t pid_ = -1;
};

inline Outcome runBatch(const std::vector<std::string>& args, int stderrFd = -1)
{
    return Batch(args, stderrFd).outcome();
}

}  // namespace druvenke
