/*
 * Runs a batch conversion on a worker thread and hands its outcome back on the window's thread.
 * start blocks the window's input and launches the worker. The worker drives runConversion through
 * a WindowRunObserver that reaches the window over the bridge, then queues end on this object. end
 * joins the thread, lifts the blocker and calls finished.
 */
#include "window/run/conversion_run.h"

#include <system_error>
#include <utility>

#include <QMetaObject>

#include "conversion/messages/error_texts.h"
#include "conversion/run/batch_run.h"
#include "window/main_window.h"
#include "window/run/input_blocker.h"
#include "window/run/window_run_observer.h"

namespace druvenke {

ConversionRun::ConversionRun(MainWindow& window, std::function<void(std::exception_ptr)> finished)
    : window_(window), finished_(std::move(finished))
{
}

ConversionRun::~ConversionRun()
{
    // Abandoning first makes a worker that is waiting in a bridge call throw RunAbandoned. Without
    // it, join would wait on a queued call that this blocked thread could never run.
    if (worker_.joinable()) {
        bridge_.abandon();
        worker_.join();
    }
}

void ConversionRun::start(RunSnapshot snapshot)
{
    blocker_ = std::make_unique<InputBlocker>(&window_);
    try {
        startWorker(std::move(snapshot));
    } catch (const std::system_error& failure) {
        // Told as a failed run is: in the error box, with the window given back.
        blocker_.reset();
        finished_(
            std::make_exception_ptr(ConversionError(threadStartText(failure.code().value()))));
    }
}

void ConversionRun::startWorker(RunSnapshot snapshot)
{
    worker_ = std::thread([this, snapshot = std::move(snapshot)]() mutable {
        std::exception_ptr error;
        try {
            WindowRunObserver observer(window_, bridge_, std::move(snapshot.selected));
            runConversion(snapshot.request, observer);
            // Rethrowing the kept failure sends a RunAbandoned kept there to the silent return
            // below, and sends any other failure into error.
            error = observer.failure();
            if (error)
                std::rethrow_exception(error);
        } catch (const RunAbandoned&) {
            return;  // the window is going away; nobody is left to tell
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, error] { end(error); }, Qt::QueuedConnection);
    });
}

void ConversionRun::end(std::exception_ptr error)
{
    worker_.join();
    blocker_.reset();
    finished_(error);
}

}  // namespace druvenke
