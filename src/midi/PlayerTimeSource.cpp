#include "midi/PlayerTimeSource.h"
#include "base/Clock.h"
#include "midi/Player.h"

uint32_t SystemTimeSource::NowMs() { return Clock::NowMs(); }
uint64_t SystemTimeSource::NowUs() { return Clock::NowUs(); }

bool SystemTimeSource::Start(uint32_t periodMs, Player& player)
{
    // Joins a thread whose calls were halted from inside.
    timer.Stop();
    halted.store(false, std::memory_order_release);
    return timer.Start(periodMs * 1000u, [this, &player] {
        timerThread.store(std::this_thread::get_id(), std::memory_order_release);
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
