// The photos of a run converted side by side on worker threads, while the calling thread
// finishes them (writes, reports) strictly in the order they were queued. Each worker keeps
// one PhotoWorkspace from photo to photo; when the pipeline goes, their memory goes back to
// the system. With no workers, everything happens on the calling thread, one step after the
// other, exactly as a plain loop would do it.
//
// A free worker takes the step the calling thread waits for when that one has not begun,
// else the costliest of the next few waiting ones, so that a big photo near the end of the
// list does not leave one core alone with it.
//
// Not thread-safe itself: push, finishAll and the destructor belong to the thread that made
// the pipeline, and only that thread runs finish and drop.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "conversion/run/photo_workspace.h"

namespace druvenke {

// One row of a run.
class PipelineStep {
public:
    virtual ~PipelineStep() = default;
    // False for a step that only has something to finish (an unselected row).
    virtual bool hasWork() const { return true; }
    // True when the work reads what the finish of earlier steps writes: it then begins only
    // once every earlier step is finished, as it would on one thread.
    virtual bool readsEarlierFinishes() const { return false; }
    // How long its work takes, in any unit common to the run's steps (bytes to read).
    virtual std::size_t cost() const { return 0; }
    // On a worker thread: must touch nothing another step or the calling thread uses. What it
    // throws is thrown again, on the calling thread, when this step's turn to finish comes.
    virtual void work(PhotoWorkspace& workspace) = 0;
    // On the calling thread, in queue order, after work returned. May throw; later steps are
    // then never finished, and their work is not started or has ended when the pipeline goes.
    virtual void finish() = 0;
};

class PhotoPipeline {
public:
    // workers: threads to convert on; 0 runs every step on the calling thread.
    explicit PhotoPipeline(int workers);
    // Stops: steps not yet finished never are, work not yet begun never begins, and work begun
    // has ended when this returns; no worker thread outlives it.
    ~PhotoPipeline();
    PhotoPipeline(const PhotoPipeline&) = delete;
    PhotoPipeline& operator=(const PhotoPipeline&) = delete;

    // Queues step and finishes the earlier steps whose work is done. Returns once enough
    // work waits for the workers; while too many photos are in flight, waits for the oldest
    // and finishes it, so memory stays bounded. Throws what a finished step's work or finish
    // threw, or ConversionError threadStartText when a worker thread cannot be started; the
    // pipeline must then be destroyed.
    void push(std::unique_ptr<PipelineStep> step);
    // Finishes every queued step, in order, waiting for their work. Throws as push does.
    void finishAll();

private:
    struct Entry {
        std::unique_ptr<PipelineStep> step;
        std::size_t cost = 0;
        bool done = false;           // work has ended (or there was none)
        std::exception_ptr failure;  // what work threw
    };

    void startWorker();
    void workerLoop();
    // The waiting step a free worker takes next; the mutex is held.
    Entry* takeWaiting();
    void runWork(Entry& entry, PhotoWorkspace& workspace);
    // Finishes the oldest step; waits for its work when wait is set, else only if it is done.
    bool finishOldest(bool wait);
    // True while the calling thread should queue no more; the mutex is held.
    bool enoughQueued() const;

    std::size_t maxWorkers_;
    std::size_t maxInFlight_;
    std::size_t inFlight_ = 0;                  // queued steps with work, not yet finished
    std::deque<std::unique_ptr<Entry>> queue_;  // not yet finished, in order
    std::deque<Entry*> waiting_;                // work not yet started, in order
    const Entry* awaited_ = nullptr;            // the oldest unfinished step, when it waits
    std::vector<std::thread> workers_;
    std::unique_ptr<PhotoWorkspace> ownWorkspace_;  // for steps run on the calling thread
    std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable workDone_;
    bool stopping_ = false;
};

// The worker count for a run asked to use `jobs` threads; 0 asks for one per processor core
// this process may run on, and so does a count above that. One job means no workers: the run
// stays on the calling thread.
int workersForJobs(int jobs);

}  // namespace druvenke
