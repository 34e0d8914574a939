#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

// A periodic timer thread that sleeps to absolute deadlines (clock_nanosleep on
// CLOCK_MONOTONIC), so its period never drifts however long a callback takes.
// When a callback overruns, missed deadlines are skipped, not queued: the
// callback measures elapsed time itself.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts calling `callback` every periodUs microseconds; false if already running.
    bool Start(uint32_t periodUs, std::function<void()> callback);
    // Stops and waits for a running callback to return. From the callback itself
    // it only asks the loop to end (the thread is joined by the next Start or Stop).
    void Stop();
    bool IsRunning() const { return running.load(std::memory_order_acquire); }
    bool OnTimerThread() const { return std::this_thread::get_id() == workerId.load(std::memory_order_acquire); }

private:
    void Loop(uint32_t periodUs);

    std::thread worker; // touched only by the threads that call Start and Stop
    // Set by the timer thread itself, so it can tell it is on its own thread
    // without reading `worker` while Start may still be assigning it.
    std::atomic<std::thread::id> workerId {};
    std::atomic<bool> running {false};
    std::function<void()> callback;
};
