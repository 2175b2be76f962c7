// A program of ours run as a child process for an end-to-end test, its stdout and stderr
// caught in files of its own scratch folder.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/jpeg_test_support.h"

namespace druvenke::test {

struct Outcome {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;     // the signal that ended it, or 0
    long peakKilobytes = 0;
    std::string out;
    std::string err;
};

class ChildProcess {
public:
    // Starts command (a program, found on PATH unless it is a path, and its arguments) in
    // environment ("NAME=value" entries; this process's own when null). stderrFd, when
    // given, becomes the program's stderr instead of a file.
    explicit ChildProcess(const std::vector<std::string>& command,
                          const std::vector<std::string>* environment = nullptr, int stderrFd = -1);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // -1 when it could not be started.
    pid_t pid() const { return pid_; }

    // Waits for the program to end.
    Outcome outcome();

private:
    std::string outPath() const { return scratch_.file("out"); }
    std::string errPath() const { return scratch_.file("err"); }

    TempFolder scratch_;
    pid_t pid_ = -1;
};

}  // namespace druvenke::test
