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
    // Kept normalised (a tick beyond its measure counts on into the next
    // measures): the jump sets position and now from loopStart, and the end
    // is compared with the normalised play position.
    loopStartTicks = PositionTicks(start);
    loopStart = song ? TicksPosition(loopStartTicks) : start;
    loopEnd = song ? TicksPosition(PositionTicks(end)) : end;
}

void Player::PlayLoop()
{
    if (!song)
        return;
    Pause();
    loopStartTicks = PositionTicks(loopStart);
    loopStart = TicksPosition(loopStartTicks);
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
    // One step between two passes of the timer: a note-on of the track comes
    // either before the all sound off or after the flag, never in between.
    AutoLock lock(passLock);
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
    // A start position clicked while stopped is where the step starts.
    if (hasPendingStart) {
        Locate(pendingStart);
        hasPendingStart = false;
    }
    AutoLock lock(song);
    TrackState& state = trackStates[static_cast<size_t>(track)];
    const int32_t before = state.next;
    while (state.next == before && !state.ended) {
        // The ticks in between would play nothing: go straight to the next one
        // at which some track sends or releases something.
        const int64_t due = NextDueTick();
        if (due >= INT32_MAX) {
            ProcessTick();
            break;
        }
        if (due > now) {
            const uint16_t from = position.measure;
            position = TicksPosition(due);
            JumpNow(static_cast<int32_t>(due));
            TakeConductorEntry(position.measure);
            if (currentEntry.measure > from)
                key = currentEntry.key;
        }
        if (!ProcessTick() || lastPassAllDone)
            break;
    }
    PublishView();
}
