#include "conversion/run/photo_pipeline.h"

#include <algorithm>
#include <malloc.h>
#include <sched.h>
#include <system_error>

namespace druvenke {
namespace {

// Steps that wait for a worker, a worker's worth each: the calling thread queues more as soon
// as a worker takes one, so a free worker always finds work, and the costliest of them can
// go first. A waiting step holds nothing but its name, so the look-ahead is deep: a big
// photo among the last sixteen a worker starts early enough that the other workers are
// still busy with the small ones when it ends.
constexpr std::size_t kWaitingPerWorker = 16;
// Photos in flight per worker: being converted, waiting for a worker, or converted and waiting
// for their turn to be placed. Only a worker's workspace holds a whole photo; one waiting for
// its turn holds its small written result (and its file's descriptor). So a slow photo ahead
// of quick ones idles no worker for long, and memory still grows by about one photo's
// working set a worker. The cap keeps the open files well within a process's usual limit
// however many workers there are.
constexpr std::size_t kInFlightPerWorker = 32;
constexpr std::size_t kMaxInFlight = 256;

}  // namespace

int workersForJobs(int jobs)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int coreCount = ::sched_getaffinity(0, sizeof cores, &cores) == 0
                              ? CPU_COUNT(&cores)
                              : static_cast<int>(std::thread::hardware_concurrency());
    // More threads than cores convert no faster; each would only hold a photo more.
    if (jobs <= 0 || (coreCount > 0 && jobs > coreCount))
        jobs = coreCount;
    return jobs > 1 ? jobs : 0;
}

PhotoPipeline::PhotoPipeline(int workers)
    : maxWorkers_(workers > 0 ? static_cast<std::size_t>(workers) : 0),
      maxInFlight_(workers > 0 ? std::min(maxWorkers_ * kInFlightPerWorker, kMaxInFlight) : 1)
{
    workers_.reserve(maxWorkers_);
}

PhotoPipeline::~PhotoPipeline()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    workArrived_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    ownWorkspace_.reset();
    // The workspaces are gone; what the allocator still keeps of them goes back to the
    // system, so that the window does not hold a run's memory afterwards.
    ::malloc_trim(0);
}

void PhotoPipeline::push(std::unique_ptr<PipelineStep> step)
{
    if (step->hasWork() && step->readsEarlierFinishes())
        finishAll();
    queue_.push_back(std::make_unique<Entry>());
    Entry& entry = *queue_.back();
    entry.cost = step->cost();
    entry.step = std::move(step);
    if (!entry.step->hasWork()) {
        entry.done = true;
    } else {
        ++inFlight_;
        // Threads start as photos come, so a run of one photo starts one.
        if (workers_.size() < maxWorkers_)
            startWorker();
        if (workers_.empty()) {
            if (!ownWorkspace_)
                ownWorkspace_ = std::make_unique<PhotoWorkspace>();
            runWork(entry, *ownWorkspace_);
        } else {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                waiting_.push_back(&entry);
            }
            workArrived_.notify_one();
        }
    }
    for (;;) {
        while (!queue_.empty() && finishOldest(false)) {
        }
        std::unique_lock<std::mutex> lock(mutex_);
        awaited_ = queue_.empty() ? nullptr : queue_.front().get();
        if (awaited_ == nullptr || !enoughQueued())
            return;
        workDone_.wait(lock, [this] { return awaited_->done || !enoughQueued(); });
    }
}

void PhotoPipeline::finishAll()
{
    while (!queue_.empty()) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            awaited_ = queue_.front().get();
        }
        finishOldest(true);
    }
}

bool PhotoPipeline::enoughQueued() const
{
    return inFlight_ >= maxInFlight_ ||
           (!workers_.empty() && waiting_.size() >= kWaitingPerWorker * workers_.size());
}

void PhotoPipeline::startWorker()
{
    try {
        workers_.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error&) {
        // No more threads to be had: carry on with those there are, or on this thread.
        maxWorkers_ = workers_.size();
        if (workers_.empty())
            maxInFlight_ = 1;
    }
}

PhotoPipeline::Entry* PhotoPipeline::takeWaiting()
{
    // The calling thread keeps only a few steps waiting: they are the look-ahead.
    auto chosen = waiting_.begin();
    if (*chosen != awaited_) {
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
            if ((*it)->cost > (*chosen)->cost)
                chosen = it;
    }
    Entry* entry = *chosen;
    waiting_.erase(chosen);
    return entry;
}

void PhotoPipeline::workerLoop()
{
    PhotoWorkspace workspace;
    for (;;) {
        Entry* entry = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (waiting_.empty() && workspace.holdsBudget()) {
                // Photos on other workers may wait for what an idle one holds.
                lock.unlock();
                workspace.releaseBudgetHeld();
                lock.lock();
            }
            workArrived_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                return;
            entry = takeWaiting();
        }
        // The calling thread may queue the next photo now.
        workDone_.notify_all();
        runWork(*entry, workspace);
    }
}
void PhotoPipeline::runWork(Entry& entry, PhotoWorkspace& workspace)
{
    std::exception_ptr failure;
    try {
        entry.step->work(workspace);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        entry.failure = failure;
        entry.done = true;
    }
    workDone_.notify_all();
}

bool PhotoPipeline::finishOldest(bool wait)
{
    Entry& oldest = *queue_.front();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!oldest.done && !wait)
            return false;
        workDone_.wait(lock, [&oldest] { return oldest.done; });
        if (awaited_ == &oldest)
            awaited_ = nullptr;
    }
    const std::unique_ptr<Entry> entry = std::move(queue_.front());
    queue_.pop_front();
    if (entry->step->hasWork())
        --inFlight_;
    if (entry->failure)
        std::rethrow_exception(entry->failure);
    entry->step->finish();
    return true;
}

}  // namespace druvenke
