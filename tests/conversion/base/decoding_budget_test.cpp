#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "conversion/base/decoding_budget.h"
#include "conversion/run/photo_pipeline.h"
#include "conversion/run/photo_workspace.h"

namespace druvenke {
namespace {

TEST(DecodingBudget, PhotosTogetherNeverHoldMoreThanTheBudget)
{
    DecodingBudget budget(1000);
    BudgetReservation first(budget);
    BudgetReservation second(budget);
    first.hold(600);
    EXPECT_TRUE(second.tryGrow(400));
    EXPECT_FALSE(second.tryGrow(401));  // only 400 were free
    EXPECT_EQ(second.held(), 400u);
    second.release();
    // A photo that alone needs more than the budget holds all of it, and so runs alone.
    BudgetReservation huge(budget);
    bool held = false;
    std::thread waiting([&] {
        huge.hold(5000);
        held = true;
    });
    first.release();
    waiting.join();
    EXPECT_TRUE(held);
    EXPECT_EQ(huge.held(), 1000u);
    EXPECT_FALSE(first.tryGrow(1));
    huge.release();
    EXPECT_TRUE(first.tryGrow(1000));
}

TEST(DecodingBudget, AWaitingPhotoIsServedBeforeLaterOnes)
{
    DecodingBudget budget(1000);
    BudgetReservation holder(budget);
    holder.hold(900);
    BudgetReservation big(budget);
    std::thread waiting([&] { big.hold(800); });
    // Once the big photo waits, a small one may not take what it waits for.
    BudgetReservation small(budget);
    while (small.tryGrow(50))
        small.release();
    EXPECT_EQ(small.held(), 0u);
    holder.release();
    waiting.join();
    EXPECT_EQ(big.held(), 800u);
    EXPECT_TRUE(small.tryGrow(200));
}

TEST(DecodingBudget, MoreJobsThanCoresRunOnOneThreadACore)
{
    EXPECT_EQ(workersForJobs(256), workersForJobs(0));
    EXPECT_EQ(workersForJobs(1), 0);
}

// A coefficient buffer over what a worker keeps for free, as a big progressive photo leaves.
constexpr std::size_t kBigBuffer = PhotoWorkspace::kKeptBetweenPhotos + (std::size_t{36} << 20);

// Leaves the workspace as a big progressive photo does when it is done.
void convertBigProgressivePhoto(PhotoWorkspace& workspace)
{
    ASSERT_NE(workspace.reader.coefficients.take(kBigBuffer), nullptr);
    workspace.releaseLargeBuffers();
}

TEST(KeptCoefficients, ABigBufferStaysCountedInTheBudgetAndGoesBeforeItsWorkerWaits)
{
    const std::size_t total = DecodingBudget::process().total();
    PhotoWorkspace workspace;
    convertBigProgressivePhoto(workspace);
    EXPECT_EQ(workspace.reader.coefficients.held(), kBigBuffer);
    BudgetReservation others;
    EXPECT_FALSE(others.tryGrow(total - kBigBuffer + 1));
    ASSERT_TRUE(others.tryGrow(total - 2 * kBigBuffer));
    // The next photo needs more than is left: the kept buffer is given back, and then it fits.
    BudgetReservation photo;
    workspace.holdBudget(photo, kBigBuffer + 1);
    EXPECT_EQ(photo.held(), kBigBuffer + 1);
    EXPECT_EQ(workspace.reader.coefficients.held(), 0u);
    EXPECT_FALSE(workspace.holdsBudget());
}

TEST(KeptCoefficients, ABigBufferIsNotKeptWhileAPhotoWaitsForTheBudget)
{
    const std::size_t total = DecodingBudget::process().total();
    BudgetReservation others;
    others.hold(total - kBigBuffer);
    BudgetReservation waiting;
    std::thread photo([&] { waiting.hold(kBigBuffer + 1); });
    // Once it waits, nobody else may take what is free.
    BudgetReservation probe;
    while (probe.tryGrow(1))
        probe.release();
    PhotoWorkspace workspace;
    convertBigProgressivePhoto(workspace);
    EXPECT_EQ(workspace.reader.coefficients.held(), 0u);
    others.release();
    photo.join();
    EXPECT_EQ(waiting.held(), kBigBuffer + 1);
}

struct FunctionStep : PipelineStep {
    explicit FunctionStep(std::function<void(PhotoWorkspace&)> body) : body(std::move(body)) {}
    void work(PhotoWorkspace& workspace) override { body(workspace); }
    void finish() override {}
    std::function<void(PhotoWorkspace&)> body;
};

TEST(KeptCoefficients, AnIdleWorkerGivesBackWhatAPhotoOnAnotherWorkerWaitsFor)
{
    std::promise<void> secondStarted, firstDone;
    std::shared_future<void> secondHasStarted = secondStarted.get_future().share();
    std::shared_future<void> firstIsDone = firstDone.get_future().share();
    std::size_t held = 0;
    {
        PhotoPipeline pipeline(2);
        // The first photo keeps a big buffer and its worker has nothing left to do; the second,
        // on the other worker, then needs the whole budget. Kept, the buffer would make it
        // wait for ever.
        pipeline.push(std::make_unique<FunctionStep>([&](PhotoWorkspace& workspace) {
            secondHasStarted.wait();
            convertBigProgressivePhoto(workspace);
            firstDone.set_value();
        }));
        pipeline.push(std::make_unique<FunctionStep>([&](PhotoWorkspace& workspace) {
            secondStarted.set_value();
            firstIsDone.wait();
            BudgetReservation photo;
            workspace.holdBudget(photo, DecodingBudget::process().total());
            held = photo.held();
        }));
        pipeline.finishAll();
    }
    EXPECT_EQ(held, DecodingBudget::process().total());
}

}  // namespace
}  // namespace druvenke
