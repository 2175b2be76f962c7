#include <thread>

#include <gtest/gtest.h>

#include "conversion/decoding_budget.h"
#include "conversion/photo_pipeline.h"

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

}  // namespace
}  // namespace druvenke
