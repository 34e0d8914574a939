/*
 * Runs a callback on its own thread at a fixed period. Start clears away an earlier thread, stores
 * the callback and launches Loop, which sleeps to a deadline, calls back and moves the deadline
 * on. Stop and Loop talk only through the running flag, so a stop takes effect at the next
 * wake-up.
 */
#include "base/PeriodicTimer.h"
#include <cerrno>
#include <time.h>

namespace {
void AddNs(timespec& t, uint64_t ns)
{
    // Carries into the seconds: 999,999,000 ns plus 2,000 ns gives one second more and 1,000 ns.
    uint64_t total = static_cast<uint64_t>(t.tv_nsec) + ns;
    t.tv_sec += static_cast<time_t>(total / 1000000000ull);
    t.tv_nsec = static_cast<long>(total % 1000000000ull);
}
bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}
} // namespace

PeriodicTimer::~PeriodicTimer() { Stop(); }

bool PeriodicTimer::Start(uint32_t periodUs, std::function<void()> fn)
{
    if (running.load(std::memory_order_acquire))
        return false;
    // A timer that stopped itself from its callback has left its thread to join.
    if (worker.joinable())
        worker.join();
    callback = std::move(fn);
    // Must be set before the thread exists, because Loop ends as soon as it reads false.
    running.store(true, std::memory_order_release);
    worker = std::thread([this, periodUs] { Loop(periodUs); });
    return true;
}

void PeriodicTimer::Stop()
{
    running.store(false, std::memory_order_release);
    if (OnTimerThread())
        return;
    if (worker.joinable())
        worker.join();
}

void PeriodicTimer::Loop(uint32_t periodUs)
{
    workerId.store(std::this_thread::get_id(), std::memory_order_release);
    const uint64_t periodNs = static_cast<uint64_t>(periodUs) * 1000;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (running.load(std::memory_order_acquire)) {
        AddNs(deadline, periodNs);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
        if (!running.load(std::memory_order_acquire))
            break;
        callback();
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Overran by more than a period: start counting again from now.
        while (Before(deadline, now)) {
            // With a 1 ms period, deadline 10 and now 13.5, this moves the deadline to 13; the top
            // of the loop then makes it 14.
            timespec next = deadline;
            AddNs(next, periodNs);
            if (!Before(next, now))
                break;
            deadline = next;
        }
    }
    workerId.store(std::thread::id(), std::memory_order_release);
}
