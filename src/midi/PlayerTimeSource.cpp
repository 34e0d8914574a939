#include "midi/PlayerTimeSource.h"
#include "base/Clock.h"
#include "midi/Player.h"
#include <pthread.h>
#include <sched.h>

void RaiseTimerPriority()
{
    sched_param parameter {};
    // JACK's client threads run at 5 and its server at 10 by default.
    parameter.sched_priority = 3;
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter);
}

uint32_t SystemTimeSource::NowMs() { return Clock::NowMs(); }
uint64_t SystemTimeSource::NowUs() { return Clock::NowUs(); }

bool SystemTimeSource::Start(uint32_t periodMs, Player& player)
{
    // Joins a thread whose calls were halted from inside.
    timer.Stop();
    halted.store(false, std::memory_order_release);
    return timer.Start(periodMs * 1000u, [this, &player] {
        if (timerThread.exchange(std::this_thread::get_id(), std::memory_order_acq_rel) != std::this_thread::get_id())
            RaiseTimerPriority(); // the first call on a new timer thread
        if (!halted.load(std::memory_order_acquire))
            player.TimerCallback();
    });
}

void SystemTimeSource::Stop()
{
    if (std::this_thread::get_id() == timerThread.load(std::memory_order_acquire)) {
        halted.store(true, std::memory_order_release);
        return;
    }
    timer.Stop();
}
