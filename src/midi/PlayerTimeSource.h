#pragma once
#include "base/PeriodicTimer.h"
#include <atomic>
#include <cstdint>
#include <thread>

class Player;

// The engine's time services: the periodic timer that drives the playback
// callback and the millisecond clock the callback measures wall time with.
// Tests replace them to drive the engine deterministically.
class PlayerTimeSource {
public:
    virtual ~PlayerTimeSource() = default;
    // Milliseconds of a monotonic clock, wrapping at 2^32.
    virtual uint32_t NowMs() = 0;
    // Microseconds of the same clock, not wrapping: the due times of the
    // messages the engine sends are on it. NowMs() is this / 1000, wrapped.
    virtual uint64_t NowUs() { return uint64_t {NowMs()} * 1000u; }
    // Calls player.TimerCallback() every periodMs milliseconds from now on;
    // false when no timer could be created.
    virtual bool Start(uint32_t periodMs, Player& player) = 0;
    // Kills the timer. From another thread this returns after a running call
    // has finished; from the timer's own call it returns at once.
    virtual void Stop() = 0;
};

// Asks for realtime scheduling (SCHED_FIFO, below JACK's threads) for the
// calling thread, the engine's timer: messages are due at exact times, and a
// timer woken late on a busy machine hands them to the ports late. Where the
// system refuses, the thread keeps its ordinary scheduling.
void RaiseTimerPriority();

// CLOCK_MONOTONIC and a timer thread sleeping to absolute deadlines; one per engine.
class SystemTimeSource final : public PlayerTimeSource {
public:
    uint32_t NowMs() override;
    uint64_t NowUs() override;
    bool Start(uint32_t periodMs, Player& player) override;
    void Stop() override;

private:
    PeriodicTimer timer;
    // A stop from the timer's own call only halts the calls: the thread itself
    // is joined by the next Start or Stop from another thread, which is the only
    // place that touches the timer's thread object.
    std::atomic<std::thread::id> timerThread {};
    std::atomic<bool> halted {false};
};
