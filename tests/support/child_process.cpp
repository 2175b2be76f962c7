/*
 * Runs a command through posix_spawnp, sending stdout to an out file in the object's scratch
 * folder and stderr to an err file there or to a given descriptor. The constructor starts the
 * child. outcome then waits with wait4, taking the exit code or signal and peak resident memory,
 * and reads both files back. Afterwards pid_ is -1, so a later call does not wait again.
 */
#include "tests/support/child_process.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace druvenke::test {
namespace {

// The list points into texts and ends with a null, as argv and envp need; texts must outlive it.
std::vector<char*> pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (const std::string& text : texts)
        list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return list;
}

std::string fileText(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::vector<std::string>* environment, int stderrFd)
{
    // A spawned program starts with the peak of the memory it was spawned from, this test's:
    // brought down to what the test holds now, so the child's own peak shows.
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath().c_str(), O_WRONLY | O_CREAT, 0600);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errPath().c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<char*> argv = pointers(command);
    std::vector<char*> envp = environment ? pointers(*environment) : std::vector<char*>{};
    // An empty command starts nothing, and a failed spawn also leaves pid_ at -1.
    if (command.empty() || posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(),
                                        environment ? envp.data() : environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Outcome ChildProcess::outcome()
{
    Outcome outcome;
    int status = 0;
    rusage usage{};
    // A child that never started is not waited for, so the outcome keeps exit code -1 and peak 0.
    if (pid_ > 0 && ::wait4(pid_, &status, 0, &usage) == pid_) {
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        outcome.peakKilobytes = usage.ru_maxrss;
    }
    pid_ = -1;
    outcome.out = fileText(outPath());
    outcome.err = fileText(errPath());
    return outcome;
}

}  // namespace druvenke::test
