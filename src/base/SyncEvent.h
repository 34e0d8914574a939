#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

// An event a thread sleeps on. Auto-reset by default: a successful Wait clears it.
class SyncEvent {
public:
    explicit SyncEvent(bool manualReset = false, bool initiallySignalled = false)
        : manualReset(manualReset), signalled(initiallySignalled)
    {}
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    void Set();
    void Reset();
    // timeoutMs -1 waits without limit; true when the event was signalled.
    bool Wait(int32_t timeoutMs = -1);

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset;
    bool signalled;
};
