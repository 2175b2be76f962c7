#include "conversion/photo_pipeline.h"

#include <sched.h>
#include <system_error>

namespace druvenke {
namespace {

// Photos in flight per worker: one being converted, the others waiting for a worker or for
// their turn to be written. Only a worker's workspace holds a whole photo; a photo waiting
// for its turn holds its small encoded result. So a slow photo ahead of quick ones idles no
// worker, and memory still grows by about one photo's working set a worker.
constexpr std::size_t kInFlightPerWorker = 4;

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
      maxInFlight_(workers > 0 ? maxWorkers_ * kInFlightPerWorker : 1)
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
}

void PhotoPipeline::push(std::unique_ptr<PipelineStep> step)
{
    if (step->hasWork() && step->readsEarlierFinishes())
        finishAll();
    queue_.push_back(std::make_unique<Entry>());
    Entry& entry = *queue_.back();
    entry.step = std::move(step);
    if (!entry.step->hasWork()) {
        entry.done = true;
    } else {
        ++inFlight_;
        // Threads start as photos come, so a run of one photo starts one.
        if (workers_.size() < maxWorkers_)
            startWorker();
        if (workers_.empty()) {
            runWork(entry, ownWorkspace_);
        } else {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                waiting_.push_back(&entry);
            }
            workArrived_.notify_one();
        }
    }
    while (inFlight_ >= maxInFlight_)
        finishOldest(true);
    while (!queue_.empty() && finishOldest(false)) {
    }
}

void PhotoPipeline::finishAll()
{
    while (!queue_.empty())
        finishOldest(true);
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

void PhotoPipeline::workerLoop()
{
    PhotoWorkspace workspace;
    for (;;) {
        Entry* entry = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            workArrived_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                return;
            entry = waiting_.front();
            waiting_.pop_front();
        }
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
