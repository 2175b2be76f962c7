// What druvenke does when SIGTERM (a logout sends it), SIGINT or SIGHUP would end it: remove
// what a run has in flight and end with that signal, as an uncaught one would. The handler
// only writes the signal's number into a pipe; a QSocketNotifier reads it on the window's
// thread, where the removal may take the in-flight list's lock (a handler could interrupt a
// thread holding it). A signal the program was started with ignored (nohup) stays ignored.
#pragma once

#include <csignal>

#include <QObject>

class QSocketNotifier;

namespace druvenke {

class TerminationCleanup : public QObject {
    Q_OBJECT
public:
    // One per process, made on the window's thread once its application object exists.
    explicit TerminationCleanup(QObject* parent = nullptr);

    // The signals it handles.
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    void end();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace druvenke
