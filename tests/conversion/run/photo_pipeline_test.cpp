#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/run/photo_pipeline.h"

namespace druvenke {
namespace {

// What the steps of one test did, in the order it happened.
struct Journal {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> finishedElsewhere{false};
    std::atomic<bool> workedOnCaller{false};

    void add(const std::string& event)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            events.push_back(event);
        }
        changed.notify_all();
    }
    // Waits (at most 10 s, so that a fault fails instead of hanging) until event happened.
    bool await(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    }
    std::vector<std::string> finishes()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> kept;
        for (const std::string& e : events)
            if (e[0] == 'f')
                kept.push_back(e);
        return kept;
    }
    std::size_t position(const std::string& event)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return static_cast<std::size_t>(std::find(events.begin(), events.end(), event) -
                                        events.begin());
    }
};

struct RecordingStep : PipelineStep {
    RecordingStep(Journal& journal, int index) : journal(journal), id(std::to_string(index)) {}

    void work(PhotoWorkspace&) override
    {
        if (std::this_thread::get_id() == journal.caller)
            journal.workedOnCaller = true;
        journal.add("s" + id);
        if (!waitFor.empty() && !journal.await(waitFor))
            journal.add("timed out " + id);
        journal.add("w" + id);
        if (fails)
            throw std::runtime_error("step " + id + " failed");
    }
    std::size_t cost() const override { return stepCost; }
    void finish() override
    {
        if (std::this_thread::get_id() != journal.caller)
            journal.finishedElsewhere = true;
        journal.add("f" + id);
    }

    Journal& journal;
    std::string id;
    std::string waitFor;  // an event this step's work waits for
    bool fails = false;
    std::size_t stepCost = 1;
};

TEST(PhotoPipeline, FinishesInQueueOrderOnTheCallingThreadWhateverOrderTheWorkEnds)
{
    Journal journal;
    {
        PhotoPipeline pipeline(3);
        for (int i = 0; i < 6; ++i) {
            auto step = std::make_unique<RecordingStep>(journal, i);
            // The first photo ends only after the third: later work must wait its turn.
            if (i == 0)
                step->waitFor = "w2";
            pipeline.push(std::move(step));
        }
        pipeline.finishAll();
    }
    EXPECT_EQ(journal.finishes(), (std::vector<std::string>{"f0", "f1", "f2", "f3", "f4", "f5"}));
    EXPECT_LT(journal.position("w2"), journal.position("w0"));
    EXPECT_FALSE(journal.finishedElsewhere);
    EXPECT_FALSE(journal.workedOnCaller);
}

TEST(PhotoPipeline, AFreeWorkerTakesTheCostliestWaitingStepUnlessTheOldestWaits)
{
    Journal journal;
    {
        PhotoPipeline pipeline(2);
        for (int i = 0; i < 5; ++i) {
            auto step = std::make_unique<RecordingStep>(journal, i);
            // Both workers are held until every step is queued.
            if (i < 2)
                step->waitFor = "queued";
            // Taken first when the calling thread waits for it; then the big last step must
            // start on the other worker, or this one times out.
            if (i == 2)
                step->waitFor = "s4";
            step->stepCost = i == 4 ? 100 : 1;
            pipeline.push(std::move(step));
        }
        journal.add("queued");
        pipeline.finishAll();
    }
    EXPECT_EQ(journal.finishes(), (std::vector<std::string>{"f0", "f1", "f2", "f3", "f4"}));
    EXPECT_LT(journal.position("s4"), journal.position("s3"));
    for (const std::string& event : journal.events)
        EXPECT_EQ(event.find("timed out"), std::string::npos) << event;
}

TEST(PhotoPipeline, WithoutWorkersEachStepIsWorkedAndFinishedInTurnOnTheCallingThread)
{
    Journal journal;
    PhotoPipeline pipeline(0);
    for (int i = 0; i < 3; ++i)
        pipeline.push(std::make_unique<RecordingStep>(journal, i));
    pipeline.finishAll();
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"s0", "w0", "f0", "s1", "w1", "f1", "s2", "w2", "f2"}));
}

TEST(PhotoPipeline, AFailureFinishesNothingLaterAndEndsOnlyOnceTheWorkBegunHasEnded)
{
    for (const int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        Journal journal;
        std::string error;
        try {
            PhotoPipeline pipeline(workers);
            for (int i = 0; i < 12; ++i) {
                auto step = std::make_unique<RecordingStep>(journal, i);
                step->fails = i == 1;
                // With workers, the failing step fails only once the next one has begun,
                // which then ends about when the failure is met: it must be waited for.
                if (workers > 0 && i == 1)
                    step->waitFor = "s2";
                if (workers > 0 && i == 2)
                    step->waitFor = "w1";
                pipeline.push(std::move(step));
            }
            pipeline.finishAll();
        } catch (const std::runtime_error& e) {
            error = e.what();
            journal.add("caught");
        }
        EXPECT_EQ(error, "step 1 failed");
        EXPECT_EQ(journal.finishes(), std::vector<std::string>{"f0"});
        // Every step that began its work ended it before the pipeline went.
        for (int i = 2; i < 12; ++i) {
            const std::string id = std::to_string(i);
            if (journal.position("s" + id) < journal.events.size()) {
                EXPECT_LT(journal.position("w" + id), journal.position("caught")) << id;
            }
        }
        for (const std::string& event : journal.events)
            EXPECT_EQ(event.find("timed out"), std::string::npos) << event;
    }
}

}  // namespace
}  // namespace druvenke
