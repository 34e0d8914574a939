// The engine's transport: the operations the user drives (start, stop, move,
// play to a position, loop, mute, solo, single steps). All of them run on the
// user-interface thread; those that reposition stop the timer and wait for a
// running call first.
#include "base/AutoLock.h"
#include "midi/MIDIOutBase.h"
#include "midi/Player.h"
#include "model/VDLFile.h"
#include <algorithm>

namespace {
Position Clamped(int measure, int tick)
{
    return Position(static_cast<uint16_t>(std::clamp(measure, 0, 0xFFFF)), tick);
}
} // namespace

void Player::Pause()
{
    // A call that ended playback by itself may still be finishing.
    WaitForCallback();
    if (!playing.load(std::memory_order_acquire))
        return;
    playing.store(false, std::memory_order_release);
    looping = false;
    StopTimer(false);
    WaitForCallback();
    SilenceAll();
}

void Player::Resume()
{
    Position none;
    ResumeWith(false, none);
}

void Player::ResumeWith(bool armPlayTo, const Position& stopAt)
{
    if (playing.load(std::memory_order_acquire) || !song)
        return;
    WaitForCallback();
    if (hasPendingStart) {
        Locate(pendingStart);
        hasPendingStart = false;
    }
    position = TicksPosition(now);
    speed.store(1, std::memory_order_relaxed);
    prepared = false;
    // The stop position is armed before the timer starts, never under its feet.
    playToActive = armPlayTo;
    if (armPlayTo)
        playToEnd = stopAt;
    playing.store(true, std::memory_order_release);
    StartTimer();
}

void Player::PlayAtHS(int measure, int tick)
{
    if (!song)
        return;
    const Position target = Clamped(measure, tick);
    if (playing.load(std::memory_order_acquire)) {
        Pause();
        Locate(target);
        Resume();
    } else {
        pendingStart = target;
        hasPendingStart = true;
        position = target;
        PublishView();
    }
}

void Player::PlayTo(int measure, int tick)
{
    if (!song)
        return;
    const Position stopAt = Clamped(measure, tick);
    if (playing.load(std::memory_order_acquire)) {
        // Already playing: arm the stop between two timer calls (each call holds
        // the song lock throughout).
        AutoLock lock(song);
        playToEnd = stopAt;
        playToActive = true;
        return;
    }
    ResumeWith(true, stopAt);
}

void Player::SetLoopRange(const Position& start, const Position& end)
{
    AutoLock lock(song);
    loopStart = start;
    loopEnd = end;
    loopStartTicks = PositionTicks(start);
}

void Player::PlayLoop()
{
    if (!song)
        return;
    Pause();
    loopStartTicks = PositionTicks(loopStart);
    LocateAt(loopStart, loopStartTicks);
    // The loop starts at its own start, not at a position clicked earlier.
    hasPendingStart = false;
    looping = true;
    Resume();
}

void Player::SetMute(int track, bool mute)
{
    if (track < 0 || track >= TrackSlots)
        return;
    TrackState& state = trackStates[static_cast<size_t>(track)];
    if (state.muted.load(std::memory_order_relaxed) == mute)
        return;
    // All sound off on the track's channel: it silences every track on that channel.
    if (mute && state.channel < 16)
        output->ShortMsg(track, state.port, static_cast<uint32_t>(0xB0 | state.channel) | 120u << 8);
    state.muted.store(mute, std::memory_order_relaxed);
}

void Player::Solo(int track)
{
    for (int i = 0; i < TrackSlots; ++i)
        SetMute(i, track >= 0 && i != track);
}

void Player::StepToNextEvent(int track)
{
    if (!song || track < 0 || track >= trackCount)
        return;
    prepared = false;
    if (timerRunning.load(std::memory_order_acquire))
        Pause();
    WaitForCallback();
    // A stop position left from an earlier PlayTo would end the step after one tick.
    playToActive = false;
    AutoLock lock(song);
    TrackState& state = trackStates[static_cast<size_t>(track)];
    const int32_t before = state.next;
    while (state.next == before && !state.ended) {
        if (!ProcessTick() || lastPassAllDone)
            break;
    }
    PublishView();
}
