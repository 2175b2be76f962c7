// A run observer without a window: every event is written to log() as one line, in order,
// and every call notes whether it came from another thread than the one that made it. It also
// makes the run's request from rows of a list, the way the window does.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/messages/error_texts.h"
#include "conversion/run/batch_run.h"
#include "conversion/run/completion_text.h"

namespace druvenke::test {

struct Row {
    std::string name;
    bool selected;
};

// The request of a list showing photoFolder with rows: the selected rows' names, in order.
inline RunRequest requestOf(const std::string& photoFolder, const std::vector<Row>& rows)
{
    RunRequest request;
    request.photoFolder = photoFolder;
    request.sourceFolder = photoFolder;
    for (const Row& row : rows) {
        if (row.selected)
            request.photos.push_back(row.name);
    }
    return request;
}

class RecordingObserver : public RunObserver {
public:
    std::vector<std::string> log;
    // The failure's own text (failureText), when the run failed.
    std::string failure;
    // Set when any event came from another thread than the one that made the observer.
    std::atomic<bool> calledFromAnotherThread{false};

    void runStarted(int count) override { note("started " + std::to_string(count)); }
    void photoFinished(int n, const std::string& name) override
    {
        note("photo " + std::to_string(n) + " " + name);
    }
    void photoWarning(int n, const std::string& name, const std::string& text) override
    {
        note("warning " + std::to_string(n) + " " + name + ": " + text);
    }
    void earlierResultsMoved(const EarlierResults& earlier) override
    {
        note("earlier " + std::to_string(earlier.trashed) + " trashed, " +
             std::to_string(earlier.kept) + " kept");
    }
    void runFinished(const RunCompletion& completion, const std::string& outputFolder) override
    {
        note("finished " + completionText(completion) + " | " + outputFolder);
    }
    void runFailed(const std::exception& failure) override
    {
        this->failure = failureText(failure);
        note("failed " + failureMessage(failure));
    }

private:
    void note(std::string line)
    {
        if (std::this_thread::get_id() != owner_)
            calledFromAnotherThread = true;
        log.push_back(std::move(line));
    }

    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace druvenke::test
