// What druvenke-batch does when a signal would end it (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF): remove every file in flight and end with that
// signal, as an uncaught signal would, so the shell sees 128 + signal. SIGPIPE and SIGXFSZ are
// ignored instead: a closed pipe or a file-size limit then fails the write that met it, which
// names it and cleans up like any other failed write.
#pragma once

#include <csignal>

namespace druvenke {

// Must be called before any other thread starts. The signals are blocked in every thread and
// one thread of its own waits for them, so the removal runs as ordinary code that takes the
// in-flight list's lock; a signal handler could do neither safely, since it may interrupt a
// thread that holds that lock. A signal the program was started with ignored (nohup) stays
// ignored. Throws ConversionError threadStartText when that thread cannot be started.
void removeInFlightFilesOnSignals();

// The signals above that end the program after the clean-up.
inline constexpr int kCleanedUpSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                            SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

}  // namespace druvenke
