// The window as the batch run's observer. The gauge counts the list's rows, selected or not,
// as the run finishes them; a finished run's completion box, the output folder opened in the
// file manager and the list pointed at it follow. Every change to the window is carried out
// on the window's thread through the bridge, in the run's order, and what it throws there
// (showOutputFolder's I/O error) is thrown again here.
#pragma once

#include <exception>
#include <vector>

#include "conversion/run/run_observer.h"
#include "window/run/window_thread_bridge.h"

namespace druvenke {

class MainWindow;

class WindowRunObserver : public RunObserver {
public:
    // window and bridge must outlive the observer; selected has one flag per row of the list.
    WindowRunObserver(MainWindow& window, const WindowThreadBridge& bridge,
                      std::vector<bool> selected);

    void runStarted(int count) override;
    void photoFinished(int n, const std::string& name) override;
    // The completion box names the damaged photos and the earlier results: nothing to show
    // before it.
    void photoWarning(int, const std::string&, const std::string&) override {}
    void earlierResultsMoved(const EarlierResults&) override {}
    void runFinished(const RunCompletion& completion, const std::string& outputFolder) override;
    // Kept for the window's thread, which shows it once the run's thread has ended.
    void runFailed(const std::exception& failure) override;

    // What the run failed with, or null.
    std::exception_ptr failure() const { return failure_; }

private:
    // The gauge position once every row before the photo numbered n (1-based) is done; the
    // row count for a photo past the last.
    int rowsBefore(int n) const;
    void setGaugePosition(int position);

    MainWindow& window_;
    const WindowThreadBridge& bridge_;
    std::vector<int> photoRows_;  // the row of each photo, in order
    int rowCount_;
    std::exception_ptr failure_;
};

}  // namespace druvenke
