/*
 * Ignores SIGPIPE and SIGXFSZ, blocks each listed ending signal not started ignored, and hands
 * that set to a detached thread, which waits for one, removes the in-flight files and lets the
 * signal end the process by its default action.
 */
#include "cli/interruption.h"

#include <csignal>
#include <thread>
#include <pthread.h>
#include <unistd.h>

#include "conversion/files/in_flight_files.h"

namespace druvenke {
namespace {

[[noreturn]] void waitAndEnd(sigset_t signals)
{
    int signal = 0;
    // Retried while sigwait reports an error, so only a delivered signal gets past it.
    while (::sigwait(&signals, &signal) != 0) {
    }
    removeInFlightFilesForGood();
    // Ends the whole process the way the signal itself would have.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace

void removeInFlightFilesOnSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : kCleanedUpSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&signals, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // The signals are blocked before the thread starts, so it inherits them blocked, as sigwait
    // needs.
    std::thread(waitAndEnd, signals).detach();
}

}  // namespace druvenke
