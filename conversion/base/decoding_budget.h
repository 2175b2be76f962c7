// The memory that decoding may take in the whole process: one budget (kMemoryBudget) shared by
// every photo converted at the same time, not one per photo. Before a worker allocates what a
// photo will hold (its source, libjpeg's buffers, the decoded picture, the intermediate), it
// reserves that much and waits while other photos hold too much of the budget.
//
// Waiting is first come, first served, and only ever with nothing held, so workers cannot
// wait for each other in a circle. A photo that needs more than the whole budget holds all of
// it (it then runs alone) and fails, as before, at the decoders' own check.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "conversion/base/memory_budget.h"

namespace druvenke {

class DecodingBudget {
public:
    explicit DecodingBudget(std::size_t total) : total_(total), free_(total) {}
    DecodingBudget(const DecodingBudget&) = delete;
    DecodingBudget& operator=(const DecodingBudget&) = delete;

    // The budget of this process: kMemoryBudget.
    static DecodingBudget& process();

    std::size_t total() const { return total_; }

private:
    friend class BudgetReservation;

    std::size_t total_;
    std::size_t free_;
    std::uint64_t nextTicket_ = 0;  // handed to the next waiter
    std::uint64_t serving_ = 0;     // the waiter whose turn it is
    std::mutex mutex_;
    std::condition_variable released_;
};

// Bytes of a budget held by one photo; released when this goes. Used by one thread at a time.
class BudgetReservation {
public:
    explicit BudgetReservation(DecodingBudget& budget = DecodingBudget::process()) : budget_(budget)
    {
    }
    ~BudgetReservation() { release(); }
    BudgetReservation(const BudgetReservation&) = delete;
    BudgetReservation& operator=(const BudgetReservation&) = delete;

    // Releases what is held, then waits in turn until bytes (at most the whole budget) are
    // free, and holds them.
    void hold(std::size_t bytes);
    // Holds bytes in all instead of what is held now, when the difference is free at once and
    // nobody waits before it; returns false otherwise, holding what it held. Never waits.
    bool tryGrow(std::size_t bytes);
    void release();

    std::size_t held() const { return held_; }

private:
    DecodingBudget& budget_;
    std::size_t held_ = 0;
};

}  // namespace druvenke
