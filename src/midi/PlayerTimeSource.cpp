#include "midi/PlayerTimeSource.h"
#include "base/Clock.h"
#include "midi/Player.h"

uint32_t SystemTimeSource::NowMs()
{
    return Clock::NowMs();
}

bool SystemTimeSource::Start(uint32_t periodMs, Player& player)
{
    // A timer that stopped itself from its own call has left its thread to be
    // joined; that happens here, never on the timer thread.
    if (!timer.OnTimerThread())
        timer.Stop();
    return timer.Start(periodMs * 1000u, [&player] { player.TimerCallback(); });
}

void SystemTimeSource::Stop()
{
    timer.Stop();
}
