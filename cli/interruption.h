// What druvenke-batch does when SIGINT, SIGTERM or SIGHUP stops it: remove every file in flight
// (hidden temporaries, the current intermediate) and end with that signal, as an uncaught
// signal would, so the shell sees 128 + signal.
#pragma once

namespace druvenke {

// Must be called before any other thread starts. The signals are blocked in every thread and
// one thread of its own waits for them, so the removal runs as ordinary code that takes the
// in-flight list's lock; a signal handler could do neither safely, since it may interrupt a
// thread that holds that lock. A signal the program was started with ignored (nohup) stays
// ignored.
void removeInFlightFilesOnSignals();

}  // namespace druvenke
