#include "base/PeriodicTimer.h"
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {
void WaitFor(const std::atomic<int>& value, int atLeast)
{
    for (int i = 0; i < 2000 && value.load() < atLeast; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

TEST(PeriodicTimer, CallsBackUntilStoppedAndCanStopItselfThenStartAgain)
{
    PeriodicTimer timer;
    std::atomic<int> calls {0};
    ASSERT_TRUE(timer.Start(1000, [&] { ++calls; }));
    EXPECT_FALSE(timer.Start(1000, [] {})) << "already running";
    WaitFor(calls, 5);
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
    WaitFor(selfStops, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(selfStops.load(), 1);
    EXPECT_TRUE(onTimerThread.load());
    EXPECT_FALSE(timer.OnTimerThread());
    calls = 0;
    ASSERT_TRUE(timer.Start(1000, [&] { ++calls; })) << "a timer that stopped itself starts again";
    WaitFor(calls, 3);
    EXPECT_GE(calls.load(), 3);
    timer.Stop();
}
