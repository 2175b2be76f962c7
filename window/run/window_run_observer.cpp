/*
 * Moves the window's gauge across the whole list as a run reports its photos, then shows a
 * finished run's results. The constructor records the list row of each selected row's photo, in
 * order, so rowsBefore can turn a 1-based photo number into a gauge position.
 */
#include "window/run/window_run_observer.h"

#include <utility>

#include <QString>

#include "conversion/base/conversion_error.h"
#include "conversion/run/completion_text.h"
#include "window/main_window.h"

namespace druvenke {

WindowRunObserver::WindowRunObserver(MainWindow& window, const WindowThreadBridge& bridge,
                                     std::vector<bool> selected)
    : window_(window), bridge_(bridge), rowCount_(static_cast<int>(selected.size()))
{
    for (int row = 0; row < rowCount_; ++row) {
        if (selected[static_cast<std::size_t>(row)])
            photoRows_.push_back(row);
    }
}

int WindowRunObserver::rowsBefore(int n) const
{
    // n must be at least 1. With rows {unselected, selected, unselected, selected, unselected},
    // photoRows_ is {1, 3}, so n = 1 gives 1, n = 2 gives 3 and n = 3 gives the row count, 5.
    return n <= static_cast<int>(photoRows_.size()) ? photoRows_[static_cast<std::size_t>(n - 1)]
                                                    : rowCount_;
}

void WindowRunObserver::setGaugePosition(int position)
{
    bridge_.call([&] { window_.setGaugePosition(position); });
}

void WindowRunObserver::runStarted(int)
{
    setGaugePosition(0);
    // The maximum is the row count, not the photo count the run passes, because the gauge also
    // steps over unselected rows.
    bridge_.call([&] { window_.setGaugeMaximum(rowCount_); });
}

// The unselected rows after the photo are done with it.
void WindowRunObserver::photoFinished(int n, const std::string&)
{
    setGaugePosition(rowsBefore(n + 1));
}

void WindowRunObserver::runFinished(const RunCompletion& completion,
                                    const std::string& outputFolder)
{
    setGaugePosition(rowCount_);
    // Detach and repaint go in one call, so they run back to back on the window's thread.
    bridge_.call([&] {
        window_.detachTreeNotification();
        window_.repaintTree();
    });
    bridge_.call([&] {
        window_.showMessage(QString::fromStdString(completionText(completion)),
                            QString::fromUtf8(kCompletionCaption));
    });
    bridge_.call([&] { window_.openFolder(QByteArray::fromStdString(outputFolder)); });
    bridge_.call([&] {
        try {
            window_.showOutputFolder(QByteArray::fromStdString(outputFolder));
        } catch (...) {
            // A tree left detached would never move the list again.
            window_.attachTreeNotification();
            throw;
        }
        window_.attachTreeNotification();
    });
}

void WindowRunObserver::runFailed(const std::exception& failure)
{
    // The rows before a failed photo are done.
    if (const auto* photo = dynamic_cast<const PhotoFailure*>(&failure)) {
        try {
            setGaugePosition(rowsBefore(photo->n()));
        } catch (...) {
            // The window is going away: the failure below is what counts.
        }
    }
    // current_exception holds failure only while that exception is being handled, so runFailed
    // must be called from inside the catch that caught it.
    failure_ = std::current_exception();
}

}  // namespace druvenke
