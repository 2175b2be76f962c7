#include "window/run/window_thread_bridge.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace druvenke {

WindowThreadBridge::WindowThreadBridge(QObject* context) : context_(context)
{
}

void WindowThreadBridge::call(const std::function<void()>& operation) const
{
    if (QThread::currentThread() == context_->thread()) {
        operation();
        return;
    }
    struct Outcome {
        bool done = false;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->abandoned)
            throw RunAbandoned();
    }
    // The queued call outlives this frame only when the run was abandoned; it then runs
    // nothing, and Qt drops it with the context.
    QMetaObject::invokeMethod(
        context_,
        [state = state_, outcome, operation] {
            {
                // An abandoned caller has left; what operation refers to is gone.
                const std::lock_guard<std::mutex> lock(state->mutex);
                if (state->abandoned)
                    return;
            }
            std::exception_ptr error;
            try {
                operation();
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(state->mutex);
            outcome->error = error;
            outcome->done = true;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [&] { return outcome->done || state_->abandoned; });
    if (!outcome->done)
        throw RunAbandoned();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

void WindowThreadBridge::abandon()
{
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->abandoned = true;
    state_->changed.notify_all();
}

}  // namespace druvenke
