// One batch run of the window at a time, on a worker thread, so that the window keeps
// painting and answering the desktop. While it runs, input to the window is swallowed; the
// window refuses to close (it asks inProgress()). The run's outcome comes back on the
// window's thread through the finished callback.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include <QObject>

#include "window/run/run_snapshot.h"
#include "window/run/window_thread_bridge.h"

namespace druvenke {

class InputBlocker;
class MainWindow;

class ConversionRun : public QObject {
    Q_OBJECT
public:
    // finished gets what the run threw, or null after a completed run.
    ConversionRun(MainWindow& window, std::function<void(std::exception_ptr)> finished);
    // A run still going is abandoned at its next window operation, and its thread joined.
    ~ConversionRun() override;

    bool inProgress() const { return worker_.joinable(); }

    // Starts runConversion over snapshot. Call on the window's thread, not while in progress.
    void start(RunSnapshot snapshot);

private:
    void end(std::exception_ptr error);

    MainWindow& window_;
    std::function<void(std::exception_ptr)> finished_;
    WindowThreadBridge bridge_{this};
    std::unique_ptr<InputBlocker> blocker_;
    std::thread worker_;
};

}  // namespace druvenke
