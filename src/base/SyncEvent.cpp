/*
 * A flag under a mutex with a condition variable; since Wait tests the flag itself, a Set made
 * before the Wait is not lost.
 */
#include "base/SyncEvent.h"
#include <chrono>

void SyncEvent::Set()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        signalled = true;
    }
    if (manualReset)
        changed.notify_all();
    else
        changed.notify_one();
}

void SyncEvent::Reset()
{
    std::lock_guard<std::mutex> guard(mutex);
    signalled = false;
}

bool SyncEvent::Wait(int32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(mutex);
    if (timeoutMs < 0)
        changed.wait(guard, [this] { return signalled; });
    else if (!changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return signalled; }))
        return false;
    // Cleared under the lock that saw it set, so one Set releases one auto-reset waiter.
    if (!manualReset)
        signalled = false;
    return true;
}
