/*
 * Turns SIGTERM, SIGINT and SIGHUP into a cleanup on the window's thread. The signal handler
 * writes to a pipe, and a socket notifier reads from it.
 */
#include "window/run/termination_cleanup.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "conversion/files/in_flight_files.h"

namespace druvenke {
namespace {

// Kept at file scope so the handler, which receives only the signal number, can reach the write
// end.
int pipeEnds[2] = {-1, -1};

void noteSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    // write is among the calls POSIX allows in a signal handler. The pipe is non-blocking, so a
    // full pipe makes the write fail rather than stall the interrupted thread.
    const ssize_t written = ::write(pipeEnds[1], &number, 1);
    static_cast<void>(written);  // a full pipe already holds a signal to end with
}

}  // namespace

TerminationCleanup::TerminationCleanup(QObject* parent) : QObject(parent)
{
    // Without the pipe no handler is installed, so these signals keep their earlier behaviour.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationCleanup::end);
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = noteSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        ::sigaction(signal, &handler, nullptr);
    }
}

void TerminationCleanup::end()
{
    unsigned char signal = 0;
    if (::read(pipeEnds[0], &signal, 1) != 1)
        return;
    removeInFlightFilesForGood();
    // Ends the whole process the way the signal itself would have.
    struct sigaction standard {};
    // Restoring the default action before raise makes the process die by the signal itself. If
    // raise returns, _exit uses 128 plus the signal number, the status a shell shows for that
    // signal.
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace druvenke
