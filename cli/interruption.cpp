#include "cli/interruption.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

#include "conversion/files/in_flight_files.h"
#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// The thread only waits and removes a few files: a small stack of its own, so that it starts
// where the system's default stack for threads would not fit (a tight ulimit -v).
constexpr std::size_t kWaiterStack = std::size_t{256} << 10;

sigset_t cleanedUpSignals;

[[noreturn]] void* waitAndEnd(void*)
{
    int signal = 0;
    while (::sigwait(&cleanedUpSignals, &signal) != 0) {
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
    cleanedUpSignals = signals;
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, kWaiterStack);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t waiter;
    const int err = ::pthread_create(&waiter, &attributes, waitAndEnd, nullptr);
    ::pthread_attr_destroy(&attributes);
    if (err != 0)
        throw ConversionError(threadStartText(err));
}

}  // namespace druvenke
