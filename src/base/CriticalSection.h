#pragma once
#include "base/LockObjectBase.h"
#include <atomic>
#include <mutex>

// A re-entrant lock: the holding thread may lock it again and must unlock it as
// often. Lock ignores its timeout and always waits until the lock is held.
class CriticalSection : public LockObjectBase {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    bool Lock(int32_t timeoutMs = -1) override;
    void Unlock() override;
    // For code that must not block (the tick path's guard in tests).
    bool TryLock();
    // True while another thread waits in Lock: a long holder (a song written
    // out) can then step aside for a moment.
    bool Contended() const { return waiting.load(std::memory_order_acquire) > 0; }

    // BasicLockable, so std::lock_guard / std::unique_lock work too.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    std::recursive_mutex mutex;
    std::atomic<int> waiting {0};
};
