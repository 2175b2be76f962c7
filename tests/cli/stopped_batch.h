// druvenke-batch-stoppable run to its end with something done while it stands stopped after a
// photo: its own peak memory read (the peak wait4 reports counts its helpers too), or its
// helpers killed.
#pragma once

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/support/child_process.h"

extern char** environ;

namespace druvenke {

struct StoppedRun {
    std::vector<std::string> args;
    std::vector<std::string> environment;  // "NAME=value", ahead of this process's own
    std::string workingFolder;             // this process's when empty
    int stopAfter = 0;                     // the photo it stops after, by its number
};

// Runs it; whileStopped gets its process id while it stands stopped, if it ever stops.
inline test::Outcome runStopped(const StoppedRun& run,
                                const std::function<void(pid_t)>& whileStopped)
{
    std::vector<std::string> environment = run.environment;
    environment.push_back("DRUVENKE_TEST_STOP_AFTER_PHOTO=" + std::to_string(run.stopAfter));
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    std::vector<std::string> command;
    if (!run.workingFolder.empty())
        command = {"env", "-C", run.workingFolder};
    command.emplace_back(DRUVENKE_STOPPABLE_BATCH);
    command.insert(command.end(), run.args.begin(), run.args.end());
    test::ChildProcess batch(command, &environment);
    siginfo_t info{};
    int waited;
    // Left waitable, so that the outcome still reports how it ended.
    while ((waited = ::waitid(P_PID, static_cast<id_t>(batch.pid()), &info,
                              WSTOPPED | WEXITED | WNOWAIT)) != 0 &&
           errno == EINTR) {
    }
    if (waited == 0 && info.si_code == CLD_STOPPED) {
        whileStopped(batch.pid());
        ::kill(batch.pid(), SIGCONT);
    }
    return batch.outcome();
}

// The most memory a process has held, its children not counted, in kB; -1 when unknown.
struct MemoryPeaks {
    long resident = -1;
    long mapped = -1;  // its address space, which counts shared memory even where untouched
};

inline MemoryPeaks ownMemoryPeaks(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    MemoryPeaks peaks;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            peaks.resident = std::stol(line.substr(6));
        if (line.rfind("VmPeak:", 0) == 0)
            peaks.mapped = std::stol(line.substr(7));
    }
    return peaks;
}

}  // namespace druvenke
