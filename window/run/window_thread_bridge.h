// Carries operations from a run's worker thread over to the window's thread, one at a time,
// in the order they are asked for, and waits for each. What an operation throws on the
// window's thread is thrown again in the caller.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace druvenke {

// Thrown in the worker by call() once the window has given the run up.
class RunAbandoned : public std::exception {
public:
    const char* what() const noexcept override { return "run abandoned"; }
};

class WindowThreadBridge {
public:
    // context: an object living on the window's thread; operations run as its queued calls,
    // so they never run once it is destroyed.
    explicit WindowThreadBridge(QObject* context);

    // Runs operation on the context's thread (at once when called there) and returns when it
    // is done. Throws what it threw, or RunAbandoned after abandon().
    void call(const std::function<void()>& operation) const;

    // Called on the window's thread: every waiting and later call() throws RunAbandoned.
    void abandon();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool abandoned = false;
    };
    QObject* context_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace druvenke
