/*
 * Checks the locking and threading classes from the outside: the lock's state is probed from a
 * second thread, and events and threads are judged by their wait results, states and exit codes.
 * The looping thread pauses on its own event, so a test can stop it, let it ignore a stop request
 * or terminate it.
 */
#include "base/AutoLock.h"
#include "base/CriticalSection.h"
#include "base/SyncEvent.h"
#include "base/Thread.h"
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {
// True when another thread can take the lock right now.
bool FreeForOthers(CriticalSection& cs)
{
    // The try has to come from another thread: the lock is reentrant, so its owner would succeed
    // even while holding it.
    return std::async(std::launch::async, [&] {
        if (!cs.TryLock())
            return false;
        cs.Unlock();
        return true;
    }).get();
}
} // namespace

TEST(CriticalSection, IsReentrantAndFreeOnlyAfterMatchingUnlocks)
{
    CriticalSection cs;
    // Three locks need three unlocks. After two the lock is still held, whatever timeout was
    // passed to Lock.
    EXPECT_TRUE(cs.Lock(-1));
    EXPECT_TRUE(cs.Lock(0));
    EXPECT_TRUE(cs.Lock(5));
    cs.Unlock();
    cs.Unlock();
    EXPECT_FALSE(FreeForOthers(cs));
    cs.Unlock();
    EXPECT_TRUE(FreeForOthers(cs));
}

TEST(AutoLock, NullObjectHoldsNothing)
{
    AutoLock lock(static_cast<LockObjectBase*>(nullptr));
    EXPECT_FALSE(lock.IsLocked());
}

TEST(AutoLock, ExceptionInsideScopeLeavesLockFree)
{
    CriticalSection cs;
    try {
        AutoLock lock(cs);
        EXPECT_TRUE(lock.IsLocked());
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(FreeForOthers(cs));
}

TEST(SyncEvent, AutoResetWakesOnceAndTimesOut)
{
    SyncEvent event;
    EXPECT_FALSE(event.Wait(10));
    event.Set();
    // This wait uses up the signal, which is why the same call right after it fails.
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)) << "auto-reset event must clear after one successful wait";
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.Set();
    });
    // Waits without a time limit, so a late setter thread only delays the test.
    EXPECT_TRUE(event.Wait(-1));
    setter.join();
}

namespace {
class LoopingThread : public Thread {
public:
    std::atomic<int> passes {0};
    std::atomic<bool> ignoreStop {false};
    SyncEvent wake;
    int32_t Run() override
    {
        while (!StopRequested() || ignoreStop.load()) {
            ++passes;
            // Returns after 1 ms even if nobody sets the event, so a stop request is noticed
            // without a wake-up.
            wake.Wait(1);
        }
        return 7;
    }
};
class ExitingThread : public Thread {
public:
    int32_t Run() override { ExitSelf(42); }
};
} // namespace

TEST(Thread, StopAndWaitEndsLoopWithRunsExitCode)
{
    LoopingThread t;
    EXPECT_EQ(t.GetExitCode(), Thread::StillActive);
    t.Start();
    EXPECT_EQ(t.GetState(), Thread::Running);
    // Goes on only when Run has made a pass, so the stop meets a loop already at work and not a
    // thread that has yet to begin.
    while (t.passes.load() == 0)
        std::this_thread::yield();
    t.RequestStop();
    t.wake.Set();
    EXPECT_TRUE(t.StopAndWait(60000));
    EXPECT_EQ(t.GetState(), Thread::Finished);
    EXPECT_EQ(t.GetExitCode(), 7);
}

TEST(Thread, StopAndWaitTimeoutReturnsFalseAndLeavesThreadRunning)
{
    LoopingThread t;
    // Set before the start, so the loop cannot see a stop request without it.
    t.ignoreStop = true;
    t.Start();
    EXPECT_FALSE(t.StopAndWait(30));
    EXPECT_EQ(t.GetState(), Thread::Running);
    // Still looping: it makes another pass (however long the machine takes to
    // schedule it).
    const int before = t.passes.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (t.passes.load() <= before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(t.passes.load(), before) << "the thread stopped looping after the timed-out wait";
    // Has to be cleared before the second stop, or the loop would never end.
    t.ignoreStop = false;
    EXPECT_TRUE(t.StopAndWait(60000));
}

TEST(Thread, ExitSelfAndTerminateSetExitCodes)
{
    ExitingThread e;
    e.Start();
    EXPECT_TRUE(e.StopAndWait(60000));
    EXPECT_EQ(e.GetExitCode(), 42);

    LoopingThread t;
    t.Start();
    // No stop is requested here, so the loop does not return its 7; the exit code is the 99 given
    // to Terminate.
    t.Terminate(99);
    EXPECT_EQ(t.GetState(), Thread::Finished);
    EXPECT_EQ(t.GetExitCode(), 99);
}
