/*
 * A process-wide budget shared by reservations: hold waits its turn in ticket order until enough
 * is free, tryGrow enlarges a reservation only when nobody is waiting, and release gives bytes
 * back and wakes the waiters. The mutex guards free_, the tickets and each change of held_.
 */
#include "conversion/base/decoding_budget.h"

#include <algorithm>

namespace druvenke {

DecodingBudget& DecodingBudget::process()
{
    static DecodingBudget budget(kMemoryBudget);
    return budget;
}

void BudgetReservation::hold(std::size_t bytes)
{
    release();
    // Clamped to the total, so a request larger than the whole budget is still served once
    // everything else is free.
    bytes = std::min(bytes, budget_.total_);
    std::unique_lock<std::mutex> lock(budget_.mutex_);
    const std::uint64_t ticket = budget_.nextTicket_++;
    budget_.released_.wait(lock,
                           [&] { return budget_.serving_ == ticket && budget_.free_ >= bytes; });
    budget_.free_ -= bytes;
    held_ = bytes;
    ++budget_.serving_;
    lock.unlock();
    // The next waiter may fit in what is left.
    budget_.released_.notify_all();
}

bool BudgetReservation::tryGrow(std::size_t bytes)
{
    bytes = std::min(bytes, budget_.total_);
    if (bytes <= held_)
        return true;
    const std::lock_guard<std::mutex> lock(budget_.mutex_);
    const bool nobodyWaits = budget_.serving_ == budget_.nextTicket_;
    if (!nobodyWaits || budget_.free_ < bytes - held_)
        return false;
    budget_.free_ -= bytes - held_;
    held_ = bytes;
    return true;
}

void BudgetReservation::release()
{
    if (held_ == 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(budget_.mutex_);
        budget_.free_ += held_;
        held_ = 0;
    }
    budget_.released_.notify_all();
}

}  // namespace druvenke
