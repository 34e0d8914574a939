#include "base/PeriodicTimer.h"
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Waits until `value` reaches `atLeast`; false when a generous bound passed
// first (a loaded machine may delay a 1 ms timer by far more than a period).
bool WaitFor(const std::atomic<int>& value, int atLeast)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (value.load() < atLeast) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace

TEST(PeriodicTimer, CallsBackUntilStoppedAndCanStopItselfThenStartAgain)
{
    PeriodicTimer timer;
    std::atomic<int> calls {0};
    ASSERT_TRUE(timer.Start(1000, [&] { ++calls; }));
    EXPECT_FALSE(timer.Start(1000, [] {})) << "already running";
    ASSERT_TRUE(WaitFor(calls, 5)) << "the timer did not call back";
    timer.Stop();
    int after = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls.load(), after) << "no call after Stop returned";

    // The engine stops its own timer at the song's end, from inside the callback;
    // the next Start must work.
    std::atomic<int> selfStops {0};
    std::atomic<bool> onTimerThread {false};
    ASSERT_TRUE(timer.Start(1000, [&] {
        onTimerThread = timer.OnTimerThread();
        ++selfStops;
        timer.Stop();
    }));
    ASSERT_TRUE(WaitFor(selfStops, 1)) << "the timer did not call back";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(selfStops.load(), 1);
    EXPECT_TRUE(onTimerThread.load());
    EXPECT_FALSE(timer.OnTimerThread());
    calls = 0;
    ASSERT_TRUE(timer.Start(1000, [&] { ++calls; })) << "a timer that stopped itself starts again";
    EXPECT_TRUE(WaitFor(calls, 3)) << "the restarted timer did not call back";
    timer.Stop();
}
