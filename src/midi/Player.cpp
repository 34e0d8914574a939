/*
 * Plays a song tick by tick from a periodic timer call, and renders it in one go through the same
 * track code. TimerCallback turns elapsed wall time into due ticks, ProcessTick plays one tick on
 * each track through PlayTrack and PlayEvent, and PublishView hands a picture of the result to the
 * reader. Restart prepares the track states that playing and rendering start from, and LocateAt
 * moves them to another point. Where locks nest, the song lock comes first, then passLock, with
 * the conductor and timing locks held briefly inside.
 */
#include "midi/Player.h"
#include "base/AutoLock.h"
#include "base/MessageTarget.h"
#include "config/Config.h"
#include "config/DataTemplate.h"
#include "config/ModuleManager.h"
#include "midi/DummyOut.h"
#include "midi/MIDIOutBase.h"
#include "midi/PlayerTimeSource.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <thread>

namespace {
constexpr uint32_t MicrosecondsPerMinute = 60000000;
// A shift byte of 0xFF means the track has no shift, so -1 does not lower anything by one.
constexpr uint8_t NoShift = 0xFF;
constexpr int ExclusiveTemplateLimit = 100; // shorter blocks are templates, longer ones raw bytes
// A plugin event's block holds a 16-bit byte count, low byte first, at offset 64, and the message
// bytes from offset 66.
constexpr int PluginCountOffset = 64;
constexpr int PluginBytesOffset = 66;
constexpr int DefaultMetro1 = 22;
constexpr int DefaultMetro2 = 21;

// Pack(0x90, 60, 110) gives 0x6E3C90: status lowest, then the two data bytes.
uint32_t Pack(uint8_t status, uint8_t data1, uint8_t data2)
{
    // Data bytes are 7-bit: a set bit 7 would read as a status byte downstream.
    return status | static_cast<uint32_t>(data1 & 0x7F) << 8 | static_cast<uint32_t>(data2 & 0x7F) << 16;
}

void SpinUntilClear(const std::atomic<bool>& flag)
{
    while (flag.load(std::memory_order_acquire))
        std::this_thread::yield();
}
} // namespace

// Forgets the held notes without sending their releases, so a caller that may have notes sounding
// silences the output itself. The new flags version makes the next PublishView copy the cleared
// table. The shared keyCount is not touched here; LocateAt and Restart clear it beside this call.
void Player::TrackState::FreeNotes()
{
    // Only the slots used since the last reset can be occupied.
    std::fill_n(notes.begin(), std::min(static_cast<size_t>(slotsUsed), notes.size()), NoteSlot {});
    slotsUsed = 0;
    noteCount.fill(0);
    noteFlags.fill(0);
    ++flagsVersion;
    activeNotes = 0;
}

// A null output is replaced by the dummy, so the rest of the class uses the output without a
// check. A time source passed in stays the caller's and must outlive the player.
Player::Player(const Application& application, MIDIOutBase* out, PlayerTimeSource* timeSource)
    : output(out ? out : &DummyOut::Instance()), app(application)
{
    if (timeSource) {
        time = timeSource;
    } else {
        ownedTime = std::make_unique<SystemTimeSource>();
        time = ownedTime.get();
    }
}

Player::~Player()
{
    StopTimer(false);
    // A timer that stopped itself may still be finishing its last call.
    time->Stop();
    WaitForCallback();
    // Last, when no timer call can start another note after it.
    SilenceAll();
}

// Must not be called from within the timer call: it would wait for a flag that only its own return
// path clears.
void Player::WaitForCallback() const { SpinUntilClear(inCallback); }

// Written atomically because TickAtUs reads the tick without holding a lock that covers this
// write.
void Player::SetNow(int32_t ticks) { std::atomic_ref<int32_t>(now).store(ticks, std::memory_order_relaxed); }

void Player::JumpNow(int32_t ticks)
{
    SetNow(ticks);
    // Times before the jump no longer lie on the line of the last timer pass.
    AutoLock lock(timingLock);
    anchorValid = false;
}

// Finds the tick that was heard at a wall time by following the line the last timer pass left: an
// anchor tick, its due time and the length of a tick. With anchor tick 960 due at 5,000,000, 2,500
// microseconds per tick and no latency, a stamp of 4,990,000 lies four ticks back, at 956.
int32_t Player::TickAtUs(int64_t stampUs) const
{
    // A stamp further than this from the last pass is not on the engine's
    // clock (or the engine stood still): the current tick is the best there is.
    constexpr int64_t TrustedUs = 1000000;
    const int32_t current = std::atomic_ref<int32_t>(const_cast<int32_t&>(now)).load(std::memory_order_relaxed);
    AutoLock lock(const_cast<CriticalSection&>(timingLock));
    const int64_t heard = stampUs - outputLatencyUs.load(std::memory_order_relaxed);
    const int64_t sinceAnchor = heard - anchorDueUs;
    if (!anchorValid || anchorUsPerTick <= 0 || sinceAnchor > TrustedUs || sinceAnchor < -TrustedUs)
        return current;
    // floor, not truncation: a stamp just before the anchor belongs to the tick before it, while
    // truncating would round it up to the anchor.
    const double ticks
        = static_cast<double>(anchorTick) + std::floor(static_cast<double>(sinceAnchor) / anchorUsPerTick);
    return static_cast<int32_t>(std::clamp<double>(ticks, 0, INT32_MAX));
}

int64_t Player::NextDueTick() const
{
    // The result is the earliest tick at which a track event or a note release falls due, raised
    // to the current tick when it is overdue. INT32_MAX means nothing is waiting.
    int64_t due = INT32_MAX;
    for (int i = 0; i < trackCount && tracks; ++i) {
        const TrackState& state = trackStates[static_cast<size_t>(i)];
        if (!state.ended) {
            const Event* event = tracks[i].events.Get(state.next);
            // A track at the end of its list ends on the next tick.
            const int64_t at = event ? static_cast<int64_t>(event->time) + state.offset : now;
            due = std::min(due, std::max<int64_t>(at, now));
        }
        for (int32_t k = 0, seen = 0; k < state.slotsUsed && seen < state.activeNotes; ++k) {
            const NoteSlot& slot = state.notes[static_cast<size_t>(k)];
            if (slot.key >= 0) {
                ++seen;
                due = std::min(due, std::max<int64_t>(slot.offTime, now));
            }
        }
    }
    return due;
}

// Gives the caller a slot whose key is still unset; it counts as used once the caller fills it in.
// Growing the list can move the slots, so the pointer is good only until the next call, and
// PlayTrack finishes its release loop before events can ask for slots.
Player::NoteSlot* Player::FreeSlot(TrackState& state)
{
    // The lowest free slot, so notes due at the same tick (re-strikes of a held
    // key among them) are released in the order they started.
    const size_t used = static_cast<size_t>(state.slotsUsed);
    // Fewer notes than used slots means there is a gap to find; otherwise the search is skipped.
    if (state.activeNotes < state.slotsUsed)
        for (size_t k = 0; k < used; ++k)
            if (state.notes[k].key < 0)
                return &state.notes[k];
    if (used < state.notes.size()) {
        ++state.slotsUsed;
        return &state.notes[used];
    }
    // Only Render lets the list grow. During live playback a full list returns null, and PlayEvent
    // counts the note as dropped.
    if (!growNoteSlots)
        return nullptr;
    state.notes.emplace_back();
    ++state.slotsUsed;
    return &state.notes.back();
}

// ---- the published view ------------------------------------------------------

void Player::PublishView()
{
    // Three buffers change hands: this side fills the back one and swaps it with the middle one,
    // and ReadView swaps its front one with the middle one when that is marked fresh. Neither side
    // waits for the other or touches a buffer the other holds. This works for one writer and one
    // reader at a time.
    PlayerView& view = views[viewBack];
    view.sequence = ++viewSequence;
    view.position = position;
    view.heardPosition = position;
    const int64_t latency = outputLatencyUs.load(std::memory_order_relaxed);
    if (latency > 0 && usPerTick > 0 && song && playing.load(std::memory_order_relaxed)) {
        // The ticks of the latency at the tempo and speed in force.
        const uint64_t factor = uint64_t {tempoScale.load(std::memory_order_relaxed)}
            * std::max<uint32_t>(1, speed.load(std::memory_order_relaxed));
        // A latency of 20,000 microseconds at normal scale (256), speed 1 and 2,500 microseconds
        // per tick puts the heard position 20,000 * 256 / 256 / 2,500 = 8 ticks back.
        const int64_t back
            = static_cast<int64_t>(static_cast<uint64_t>(latency) * factor / 256u / static_cast<uint64_t>(usPerTick));
        view.heardPosition = TicksPosition(std::max<int64_t>(0, int64_t {now} - back));
    }
    view.now = now;
    view.tempo = tempo;
    view.key = key;
    view.keyCount = keyCount;
    // Must be read before the count is overwritten below: it covers the tracks this buffer showed
    // last time too, so those of a longer song do not linger in it.
    const int shown = std::clamp<int32_t>(std::max(trackCount, view.trackCount), 0, TrackSlots);
    view.trackCount = trackCount;
    for (int i = 0; i < shown; ++i) {
        const TrackState& state = trackStates[static_cast<size_t>(i)];
        PlayerView::Track& track = view.tracks[static_cast<size_t>(i)];
        track.channel = state.channel;
        track.port = state.port;
        track.activeNotes = state.activeNotes;
        track.next = state.next;
        // The table is most of the picture and rarely changes between two
        // timer calls: copied only when it did (cold memory makes the copy
        // the bulk of a timer call's time otherwise).
        uint32_t& copied = viewFlagsVersions[viewBack][static_cast<size_t>(i)];
        if (copied != state.flagsVersion) {
            track.noteFlags = state.noteFlags;
            copied = state.flagsVersion;
        }
    }
    // Release: the reader that takes this buffer sees everything written above.
    viewBack = viewMiddle.exchange(static_cast<uint8_t>(viewBack | ViewFresh), std::memory_order_acq_rel) & 3;
}

void Player::ReadView(PlayerView& view) const
{
    // Without a fresh picture the reader keeps its buffer and gets the same view again. The
    // relaxed test is enough, since the exchange does the synchronizing.
    if (viewMiddle.load(std::memory_order_relaxed) & ViewFresh)
        viewFront = viewMiddle.exchange(viewFront, std::memory_order_acq_rel) & 3;
    view = views[viewFront];
}

uint32_t Player::Resolution() const { return header ? header->resolution : 0; }

int64_t Player::PositionTicks(const Position& p) const
{
    if (!song)
        return 0;
    AutoLock lock(song->conductor);
    return song->conductor.PositionToTicks(p);
}

Position Player::TicksPosition(int64_t ticks) const
{
    if (!song)
        return Position();
    AutoLock lock(song->conductor);
    return song->conductor.TicksToPosition(ticks);
}

// The player keeps plain pointers into the song, so the song must stay alive and in place until
// another one, or null, is set.
void Player::SetSong(VDLFile* newSong)
{
    Pause();
    droppedNotes.store(0, std::memory_order_relaxed);
    if (newSong) {
        tracks = newSong->tracks.data();
        header = &newSong->header;
        song = newSong;
    } else {
        tracks = nullptr;
        header = nullptr;
        song = nullptr;
    }
    // Forced, because an unforced Restart returns early when there is no song or the state counts
    // as prepared, and the old track count would stay.
    Restart(true);
}

void Player::PostPlayed(int track)
{
    if (quiet.load(std::memory_order_relaxed) || !app.mainWindow)
        return;
    // The cast through the signed type keeps track -1, which LocateAt and Restart post for the
    // song as a whole, recognizable to the receiver.
    app.mainWindow->Post(UM_PLAYED, static_cast<uintptr_t>(static_cast<intptr_t>(track)), 0);
}

// Independent of the quiet flag, so whoever waits for the end hears of it even when the progress
// messages are off.
void Player::NotifyEnd()
{
    if (MessageTarget* target = endNotify.load(std::memory_order_acquire))
        target->Post(UM_PLAYED, 0, 0);
}

// ---- timer ---------------------------------------------------------------

void Player::StartTimer()
{
    if (timerRunning.load(std::memory_order_acquire))
        return;
    // A timer that stopped itself at the end of a song may still be inside its last call, which
    // would overwrite the time base set below.
    WaitForCallback();
    {
        AutoLock lock(timingLock);
        lastWallTime = time->NowMs();
        tickTime = wallTime = 0;
        tempoClock.Reset();
        scaleCarry = 0;
    }
    // The first WarmupCalls - 1 timer calls just count down; the one that reaches zero takes the
    // time base and plays.
    warmup = WarmupCalls;
    // Set before the timer starts: a call that reaches the end of the song would otherwise find
    // the flag clear, and its StopTimer would return without stopping anything.
    timerRunning.store(true, std::memory_order_release);
    if (time->Start(timerPeriod, *this)) {
        ++timerId;
    } else {
        timerRunning.store(false, std::memory_order_release);
        playing.store(false, std::memory_order_release);
    }
}

// noWait is for callers inside the timer call, which would otherwise wait for themselves. The
// playing flag stays as it is, so Refresh can tell whether to start again.
void Player::StopTimer(bool noWait)
{
    if (!timerRunning.load(std::memory_order_acquire))
        return;
    timerRunning.store(false, std::memory_order_release);
    time->Stop();
    if (!noWait)
        WaitForCallback();
}

void Player::TimerCallback()
{
    // A call that arrives while another is running returns at once. No time is lost by it, since
    // the next call measures from the last recorded wall time.
    if (!playing.load(std::memory_order_acquire) || inCallback.load(std::memory_order_acquire))
        return;
    if (warmup) {
        if (--warmup)
            return;
        // The time base restarts here, and the first tick plays at once.
        AutoLock lock(timingLock);
        const uint64_t us = time->NowUs();
        lastWallTime = static_cast<uint32_t>(us / 1000);
        // Rounded down to the millisecond to match lastWallTime: 5,123,456 becomes 5,123 ms and
        // 5,123,000 microseconds. Both then advance by the same steps.
        lastWallUs = static_cast<int64_t>(us / 1000 * 1000);
        tickTime = wallTime = lastWallTime;
        tempoClock.Reset();
        scaleCarry = 0;
    }
    inCallback.store(true, std::memory_order_release);

    uint32_t elapsed;       // scaled microseconds of wall time since the previous call
    int64_t previousWallUs; // the time source's microseconds at the previous call
    uint64_t wallDivisor;   // scaled microseconds per 256 wall microseconds
    {
        AutoLock lock(timingLock);
        const uint32_t t = time->NowMs();
        elapsed = ElapsedBetween(lastWallTime, t) * 1000u;
        lastWallTime = t;
        previousWallUs = lastWallUs;
        // Advanced before speed and scale are applied, so it stays on real time; the due times are
        // counted from it.
        lastWallUs += elapsed;
        const uint32_t factor = speed.load(std::memory_order_relaxed);
        if (factor >= 2)
            elapsed *= factor;
        const uint32_t scale = tempoScale.load(std::memory_order_relaxed);
        // At speed 2 and scale 256 this is 512: two song microseconds pass per wall microsecond. A
        // scale of 0 counts as 256 here, so the divisions below have no zero divisor.
        wallDivisor = uint64_t {scale ? scale : 256u} * (factor >= 2 ? factor : 1u);
        if (scale != 256) {
            // The 1/256 µs the shift drops are carried to the next call, so a
            // scaled song does not drift either.
            const uint64_t scaled = static_cast<uint64_t>(elapsed) * scale + scaleCarry;
            // With a scale of 300, 1,000 microseconds make 300,000: 1,171 whole ones and 224/256
            // carried. The next 1,000 then give 1,172 and carry 192.
            elapsed = static_cast<uint32_t>(scaled >> 8);
            scaleCarry = static_cast<uint32_t>(scaled & 0xFF);
        }
    }

    {
        AutoLock songLock(song);
        // A late call catches up by playing several ticks in a row. With wallTime at 10,000,
        // tickTime at 11,500, 4,000 elapsed and 2,500 per tick, the ticks at 11,500 and 14,000
        // play, and the one at 16,500 waits for a later call.
        while (playing.load(std::memory_order_acquire)) {
            uint32_t ahead;
            {
                AutoLock lock(timingLock);
                ahead = ElapsedBetween(wallTime, tickTime);
            }
            if (ahead > elapsed)
                break;
            // The tick was due when the wall time passed it: `ahead` scaled
            // microseconds after the previous call.
            tickDueUs = previousWallUs + static_cast<int64_t>(uint64_t {ahead} * 256u / wallDivisor);
            ProcessTick();
            AutoLock lock(timingLock);
            // Stepped after the tick has played, so a tempo event on it already sets the distance
            // to the next one.
            tickTime += tempoClock.Step();
        }
        if (playing.load(std::memory_order_acquire)) {
            // The tick about to be played and when it falls due: input
            // stamped before it lies on the line behind it.
            AutoLock lock(timingLock);
            const uint32_t ahead = ElapsedBetween(wallTime, tickTime);
            anchorValid = true;
            anchorTick = now;
            anchorDueUs = previousWallUs + static_cast<int64_t>(uint64_t {ahead} * 256u / wallDivisor);
            // The exact length with its fraction: whole microseconds alone would put stamps far
            // from the anchor on the wrong tick.
            const double songUsPerTick = tempoClock.Quotient()
                + static_cast<double>(tempoClock.Remainder()) / static_cast<double>(tempoClock.Divisor());
            anchorUsPerTick = songUsPerTick * 256.0 / static_cast<double>(wallDivisor);
        }
        // Back to "now", so that a ProcessTick called directly does not send with the due time of
        // a past tick.
        tickDueUs = MIDIOutBase::DueNow;
        PublishView();
        AutoLock lock(timingLock);
        // Moved on only after the loop, because the distances above are measured from the previous
        // call. The callback flag falls last, so whoever waits for it finds the pass complete and
        // its view published.
        wallTime += elapsed;
        inCallback.store(false, std::memory_order_release);
    }
}

void Player::SetTempo(int32_t bpm)
{
    AutoLock lock(timingLock);
    const uint32_t resolution = Resolution();
    if (header && bpm > 0 && resolution != 0) {
        usPerTick = tempoClock.SetTempo(static_cast<uint32_t>(bpm), resolution);
        tempo = bpm;
    } else {
        // Without a song, a resolution or a positive tempo the clock still needs a step above
        // zero: with 0, the loop in TimerCallback would play tick after tick without getting ahead
        // of the wall time. The tempo shown keeps its last value.
        usPerTick = 5;
        tempoClock.SetExact(5);
    }
}

// ---- the tick --------------------------------------------------------------

void Player::TakeConductorEntry(uint32_t measure)
{
    const uint32_t resolution = Resolution();
    if (song) {
        AutoLock lock(song->conductor);
        currentEntry = song->conductor.Find(measure);
    } else {
        currentEntry = TimeSignature {};
    }
    ticksPerMeasure = currentEntry.MeasureLength(resolution);
    ticksPerBeat = currentEntry.BeatLength(resolution);
    // The entry found may belong to another measure. The key is taken over only where an entry
    // begins; elsewhere the last key stays in force.
    if (currentEntry.measure == measure)
        key = currentEntry.key;
}

// Each click is a note-on followed at once by its release at velocity 0, so no note slot is needed
// and nothing is left to stop. 0x99 is a note-on on channel 10, the General MIDI percussion
// channel.
void Player::Metronome(bool downbeat)
{
    const int first = (app.settings ? app.settings->metro1 : DefaultMetro1) & 0x7F;
    const int other = (app.settings ? app.settings->metro2 : DefaultMetro2) & 0x7F;
    if (downbeat) {
        output->ShortMsgAt(tickDueUs, -1, 0, Pack(0x99, static_cast<uint8_t>(first), 110));
        output->ShortMsgAt(tickDueUs, -1, 0, Pack(0x99, static_cast<uint8_t>(other), 110));
        output->ShortMsgAt(tickDueUs, -1, 0, Pack(0x99, static_cast<uint8_t>(first), 0));
        output->ShortMsgAt(tickDueUs, -1, 0, Pack(0x99, static_cast<uint8_t>(other), 0));
    } else {
        output->ShortMsgAt(tickDueUs, -1, 0, Pack(0x99, static_cast<uint8_t>(other), 110));
        output->ShortMsgAt(tickDueUs, -1, 0, Pack(0x99, static_cast<uint8_t>(other), 0));
    }
}

bool Player::ProcessTick()
{
    // The song lock comes before the pass lock and the conductor lock. The
    // timer call already holds it (re-entrant); a direct caller gets it here.
    AutoLock songLock(song);
    const bool clicks = recording.load(std::memory_order_relaxed) && metronome.load(std::memory_order_relaxed);
    if (position.tick == 0) {
        if (clicks)
            Metronome(true);
        // Taken before the tracks play and the position advances, since the measure length decides
        // below when the next measure begins.
        TakeConductorEntry(position.measure);
    } else if (clicks && ticksPerBeat && position.tick % static_cast<int32_t>(ticksPerBeat) == 0) {
        Metronome(false);
    }

    bool allDone = true;
    {
        AutoLock lock(passLock);
        // dueUs holds a due time only while passLock is held. StepControl and StepProgram take the
        // same lock, so what they send goes out at once and not at the time of some tick.
        dueUs = tickDueUs;
        for (int i = 0; i < trackCount; ++i)
            if (!PlayTrack(i))
                allDone = false;
        dueUs = MIDIOutBase::DueNow;
    }
    lastPassAllDone = allDone;

    if (allDone && !looping && !recording.load(std::memory_order_relaxed)) {
        playing.store(false, std::memory_order_release);
        // Without waiting, because this normally runs inside the timer call it would wait for. No
        // silencing is needed here, since a track counts as done only when it holds no note.
        StopTimer(true);
        NotifyEnd();
        return false;
    }
    // Tested after the tracks have played this tick, and with <= so that a start beyond the stop
    // position ends as well. Notes may still be held here, hence the SilenceAll.
    if (playToActive && playToEnd <= position) {
        playing.store(false, std::memory_order_release);
        StopTimer(true);
        NotifyEnd();
        SilenceAll();
        return false;
    }

    // Both saturate at the end of their range: the last measure takes every
    // tick after it, as the conductor's positions do, so a stop position there
    // is still reached.
    if (now < INT32_MAX)
        SetNow(now + 1);
    if (position.tick < INT32_MAX)
        ++position.tick;
    if (position.tick >= static_cast<int32_t>(ticksPerMeasure) && position.measure < UINT16_MAX) {
        position.tick = 0;
        ++position.measure;
    }

    if (looping && position == loopEnd) {
        {
            AutoLock lock(passLock);
            dueUs = tickDueUs;
            // Notes that end exactly at the loop end get their own releases before the jump,
            // because LocateAt forgets the held notes without releasing them one by one.
            ReleaseDueAtLoopEnd();
            dueUs = MIDIOutBase::DueNow;
        }
        LocateAt(loopStart, loopStartTicks);
    }
    return true;
}

void Player::ReleaseNote(int track, TrackState& state, NoteSlot& slot, bool setTick)
{
    const int noteKey = slot.key;
    const uint8_t channel = slot.channel;
    const uint8_t port = slot.port;
    slot = NoteSlot {};
    // Trims the free slots at the end, so slotsUsed stays just past the last occupied one and the
    // scans stay short. Gaps in the middle remain for FreeSlot to fill.
    while (state.slotsUsed > 0 && state.notes[static_cast<size_t>(state.slotsUsed - 1)].key < 0)
        --state.slotsUsed;
    if (setTick)
        output->SetTick(track, now);
    // Released where it was started, whatever EVENT_CHANNEL came since.
    if (!state.muted.load(std::memory_order_relaxed) && channel < 16)
        output->ShortMsgAt(
            dueUs, track, port, Pack(static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(noteKey), 0));
    --state.activeNotes;
    // Mirrors the count PlayEvent adds for melody tracks; the two conditions must stay the same or
    // the count drifts.
    if (tracks && tracks[track].mode == TRACK_MELODY)
        --keyCount[static_cast<size_t>(noteKey)];
    // A key struck twice has a count of 2, and the first release leaves it marked as sounding.
    // Only the last one clears the flags, apart from the sustain mark, which stays until the pedal
    // goes up.
    if (--state.noteCount[static_cast<size_t>(noteKey)] == 0) {
        state.noteFlags[static_cast<size_t>(noteKey)] &= NoteSustained;
        ++state.flagsVersion;
    }
}

// Runs after the tick has advanced to the loop end, so offTime <= now includes notes that end
// right there. The bound is read anew on each round because ReleaseNote can lower slotsUsed.
void Player::ReleaseDueAtLoopEnd()
{
    for (int i = 0; i < trackCount; ++i) {
        TrackState& state = trackStates[static_cast<size_t>(i)];
        for (int32_t k = 0; k < state.slotsUsed && state.activeNotes > 0; ++k) {
            NoteSlot& slot = state.notes[static_cast<size_t>(k)];
            if (slot.key >= 0 && slot.offTime <= now)
                ReleaseNote(i, state, slot, false);
        }
    }
}

// Releases come before events: when key 60 ends at tick 480 and is struck again there, the old
// note's release must go out first, or it would cut off the new one. The result is true when the
// track has ended and holds no note. A track number outside the range counts as done, so it does
// not keep the song running.
bool Player::PlayTrack(int track)
{
    if (track < 0 || track >= TrackSlots || !tracks)
        return true;
    TrackState& state = trackStates[static_cast<size_t>(track)];
    bool happened = false;

    // The occupied slots still to look at: the scan ends after the last one.
    int32_t pending = state.activeNotes;
    for (NoteSlot& slot : state.notes) {
        if (pending <= 0 || state.activeNotes <= 0)
            break;
        if (slot.key < 0)
            continue;
        --pending;
        if (slot.offTime <= now) {
            ReleaseNote(track, state, slot, true);
            happened = true;
        }
    }

    const EventList& list = tracks[track].events;
    while (!state.ended) {
        const Event* event = list.Get(state.next);
        if (!event) {
            state.ended = true;
            break;
        }
        // The subtraction is done in 64 bits so it cannot overflow. With an offset of 10, an event
        // at time 100 plays when the tick reaches 110.
        if (static_cast<int64_t>(event->time) > static_cast<int64_t>(now) - state.offset)
            break;
        output->SetTick(track, now);
        PlayEvent(track, *event);
        ++state.next;
        happened = true;
    }

    if (happened) {
        state.changed.store(true, std::memory_order_relaxed);
        // Posted once per track and tick, however many events were played.
        PostPlayed(track);
    }
    return state.ended && state.activeNotes == 0;
}

// The caller must have checked that the channel is below 16, because the channel is or-ed into the
// status: 0x90 with channel 255 would become 0xFF, a system reset.
void Player::SendShort(int track, const TrackState& state, uint8_t status, uint8_t data1, uint8_t data2)
{
    output->ShortMsgAt(dueUs, track, state.port, Pack(static_cast<uint8_t>(status | state.channel), data1, data2));
}

void Player::SendLong(int track, TrackState& state, const uint8_t* bytes, int length, int32_t p2, int32_t p1)
{
    if (!bytes || length <= 0)
        return;
    if (length < ExclusiveTemplateLimit) {
        uint8_t expanded[TemplateBufferSize];
        const size_t count = ExpandTemplate(bytes, static_cast<size_t>(length), expanded, sizeof expanded,
            state.channel, static_cast<uint32_t>(p2), static_cast<uint32_t>(p1));
        // A template that expands to nothing sends nothing.
        if (count)
            output->LongMsgAt(dueUs, track, state.port, expanded, static_cast<int>(count));
    } else {
        output->LongMsgAt(dueUs, track, state.port, bytes, length);
    }
}

void Player::PlayEvent(int track, const Event& event)
{
    if (track < 0 || track >= TrackSlots)
        return;
    // The track being recorded stays silent here, but PlayTrack still steps past its events, so it
    // keeps its place in the song.
    if (recording.load(std::memory_order_relaxed) && track == recordTrack.load(std::memory_order_relaxed))
        return;
    TrackState& state = trackStates[static_cast<size_t>(track)];

    if (IsNoteKind(event.kind)) {
        const VDLTrackHeader& head = tracks[track];
        int noteKey = event.kind;
        if (static_cast<uint8_t>(head.keyShift) != NoShift)
            noteKey += head.keyShift;
        int velocity = static_cast<int8_t>(event.value & 0xFF);
        if (static_cast<uint8_t>(head.velocityShift) != NoShift)
            velocity += head.velocityShift;
        // The velocity is held within the MIDI range, so 100 with a shift of 40 plays at 127. A
        // key shifted out of range is dropped instead, since the nearest valid key would be a
        // wrong note.
        velocity = std::clamp(velocity, 0, 127);
        if (noteKey < 0 || noteKey > 127)
            return;
        // The slot is claimed before anything is sent: a note-on without a slot would have nothing
        // to release it later.
        NoteSlot* free = FreeSlot(state);
        if (!free) {
            droppedNotes.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        // A muted track, or one without a channel, sends nothing but still records the note, so
        // the published view shows it.
        if (!state.muted.load(std::memory_order_relaxed) && state.channel < 16)
            SendShort(track, state, 0x90, static_cast<uint8_t>(noteKey), static_cast<uint8_t>(velocity));
        free->key = static_cast<int16_t>(noteKey);
        free->channel = state.channel;
        free->port = state.port;
        // The release of a note near the end of the tick range stays in it.
        free->offTime = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(now) + event.gate, INT32_MAX));
        ++state.activeNotes;
        const size_t k = static_cast<size_t>(noteKey);
        ++state.noteCount[k];
        if (head.mode == TRACK_MELODY)
            ++keyCount[k];
        state.noteFlags[k] |= NoteSounded;
        // With the pedal already down, the new key is marked as sustained too, as SendControl does
        // for the keys sounding when the pedal goes down.
        if (state.controls[64].load(std::memory_order_relaxed) >= 64)
            state.noteFlags[k] |= NoteSustained;
        ++state.flagsVersion;
        return;
    }

    switch (event.kind) {
    case EVENT_CC:
        SendControl(track, event.number, event.gate, event.value, true);
        break;
    case EVENT_PC:
        SendProgram(track, event.value, event.gate);
        break;
    case EVENT_CHANNEL:
        // The value 255 takes the track off the outputs: the senders skip a channel of 16 or more.
        if (event.value == 255) {
            state.port = 255;
            state.channel = 255;
        } else {
            state.port = static_cast<uint8_t>(event.gate & 0xFF);
            state.channel = static_cast<uint8_t>(event.value & 0xFF);
        }
        break;
    case EVENT_EXCLUSIVE:
        if (state.channel < 16)
            SendLong(track, state, event.data.get(), event.dataLength, event.gate, event.value);
        break;
    case EVENT_TEXT:
    case EVENT_LYRIC:
        if (event.data && event.dataLength > 0) {
            // Up to the NUL, and never past the block.
            const char* text = reinterpret_cast<const char*>(event.data.get());
            output->Text(track, text, static_cast<int>(strnlen(text, static_cast<size_t>(event.dataLength))));
        }
        break;
    case EVENT_PLUGIN:
        // The length test makes both count bytes readable. The count is then cut to what the block
        // holds: 50 announced in a block of 100 bytes gives 34.
        if (state.channel < 16 && event.data && event.dataLength >= PluginBytesOffset) {
            const uint8_t* block = event.data.get();
            int count = block[PluginCountOffset] | block[PluginCountOffset + 1] << 8;
            count = std::min(count, event.dataLength - PluginBytesOffset);
            SendLong(track, state, block + PluginBytesOffset, count, event.gate, event.value);
        }
        break;
    case EVENT_END:
        state.ended = true;
        break;
    default:
        break;
    }
}

// Null without a module list or a song; callers then fall back to plain values.
const ModuleInformation* Player::ModuleOf(int track) const
{
    if (!app.modules || !tracks)
        return nullptr;
    return app.modules->TryFindModule(tracks[track].module, true);
}

void Player::SendControl(int track, int number, int32_t p2, int32_t p1, bool live)
{
    if (track < 0 || track >= TrackSlots || number < 0 || number > 255)
        return;
    TrackState& state = trackStates[static_cast<size_t>(track)];
    // Stored even when nothing is sent, so the monitor's steps continue from the song's latest
    // value.
    state.controls[static_cast<size_t>(number)].store(p1, std::memory_order_relaxed);

    // Handled before the channel test, so a first track without a channel still sets the tempo. A
    // value of 0 counts as 120, which the output gets as 60,000,000 / 120 = 500,000 microseconds
    // per beat.
    if (number == CC_TEMPO && track == 0) {
        const int32_t bpm = p1 ? p1 : 120;
        SetTempo(bpm);
        output->Tempo(static_cast<int>(MicrosecondsPerMinute / static_cast<uint32_t>(bpm)));
        return;
    }
    if (state.channel >= 16)
        return;
    // Pedal up removes the sustain mark from each key; pedal down adds it only to keys that
    // already carry a flag, so silent keys stay unmarked.
    if (number == 64) {
        for (int32_t& flags : state.noteFlags) {
            if (p1 < 64)
                flags &= ~NoteSustained;
            else if (flags)
                flags |= NoteSustained;
        }
        ++state.flagsVersion;
    }
    if (number < 128) {
        SendShort(track, state, 0xB0, static_cast<uint8_t>(number), static_cast<uint8_t>(p1));
    } else if (number == CC_PITCH_BEND) {
        // The 14-bit value goes out low seven bits first: the centre, 8192, is sent as 0 and 64.
        SendShort(track, state, 0xE0, static_cast<uint8_t>(p1 & 0x7F), static_cast<uint8_t>((p1 >> 7) & 0x7F));
    } else if (live) {
        // Numbers from 128 up, pitch bend aside, have no MIDI controller of their own. The track's
        // module supplies a template for the message, and without a module nothing is sent.
        if (const ModuleInformation* module = ModuleOf(track)) {
            uint8_t expanded[TemplateBufferSize];
            const size_t count = ExpandControlTemplate(module->controls[static_cast<size_t>(number)], expanded,
                sizeof expanded, state.channel, static_cast<uint32_t>(p2), static_cast<uint32_t>(p1));
            if (count)
                output->LongMsgAt(dueUs, track, state.port, expanded, static_cast<int>(count));
        }
    }
}

void Player::SendProgram(int track, int32_t program, uint16_t bank)
{
    if (track < 0 || track >= TrackSlots)
        return;
    TrackState& state = trackStates[static_cast<size_t>(track)];
    state.program.store(program, std::memory_order_relaxed);
    if (state.channel >= 16)
        return;
    // Bank select goes ahead of the program change, because a device applies the bank with the
    // next program. Bank 0x0103 sends control 0 with 1 and control 32 with 3; a byte of 128 or
    // more leaves that half out.
    const uint8_t msb = static_cast<uint8_t>(bank >> 8);
    const uint8_t lsb = static_cast<uint8_t>(bank & 0xFF);
    if (msb < 128) {
        SendShort(track, state, 0xB0, 0, msb);
        state.controls[0].store(msb, std::memory_order_relaxed);
    }
    if (lsb < 128) {
        SendShort(track, state, 0xB0, 32, lsb);
        state.controls[32].store(lsb, std::memory_order_relaxed);
    }
    SendShort(track, state, 0xC0, static_cast<uint8_t>(program), 0);
}

// Sends pedal up, all sound off and all notes off to each of the 16 channels of the four ports,
// 192 messages in all. It goes by channel and not by held notes, so it also reaches notes the
// track states no longer know of.
void Player::SilenceAll()
{
    // Track 1, so that no output takes it for conductor-track output.
    for (int port = 0; port < 4; ++port)
        for (uint8_t channel = 0; channel < 16; ++channel) {
            output->ShortMsg(1, port, Pack(static_cast<uint8_t>(0xB0 | channel), 64, 0));
            output->ShortMsg(1, port, Pack(static_cast<uint8_t>(0xB0 | channel), 120, 0));
            output->ShortMsg(1, port, Pack(static_cast<uint8_t>(0xB0 | channel), 123, 0));
        }
}

// ---- positioning -------------------------------------------------------------

void Player::Locate(const Position& p)
{
    // A tick beyond its measure's length counts on into the next measures.
    const int64_t ticks = PositionTicks(p);
    // Converted back from the ticks so that the position is a regular one: with 1,920 ticks per
    // measure, measure 2 tick 2,000 becomes measure 3 tick 80.
    LocateAt(song ? TicksPosition(ticks) : p, ticks);
}

// p and ticks must name the same point, as the caller has already converted one into the other.
// Refresh calls this with the timer stopped, and a loop jump comes from the timer's own thread.
void Player::LocateAt(const Position& p, int64_t ticks)
{
    // Silenced first, because FreeNotes below drops the held notes without a release for each.
    SilenceAll();
    keyCount.fill(0);
    for (TrackState& state : trackStates)
        state.FreeNotes();

    position = p;
    JumpNow(static_cast<int32_t>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX)));
    TakeConductorEntry(p.measure);
    // The chase starts from the song's start tempo: a tempo in force at the
    // point left behind does not apply before the first tempo event.
    SetTempo(120);

    for (int j = 0; j < trackCount && tracks; ++j) {
        TrackState& state = trackStates[static_cast<size_t>(j)];
        const EventList& list = tracks[j].events;
        state.ended = false;
        // The conductor track is read from its beginning to collect the tempo changes; the others
        // start at the measure, which spares walking through the song so far.
        state.next = j == 0 ? 0 : list.FirstIndexOfMeasure(p.measure);
        if (j > 0 && state.offset > 0) {
            // A positive step shift moves events of earlier measures to or past p.
            const int32_t shifted = list.FirstIndexAtOrAfter(static_cast<int64_t>(now) - state.offset);
            if (state.next < 0 || shifted < state.next)
                state.next = shifted;
        }
        if (state.next < 0) {
            // Nothing at or after that measure: the track has ended, its next
            // event lies past the end of the list.
            state.next = list.Count();
            state.ended = true;
            continue;
        }
        // Only tempo is chased, and only from the conductor track.
        const Event* event;
        // Skips what lies before the point. This also handles a negative offset, which moves
        // events from the start of the measure to before it.
        while ((event = list.Get(state.next)) && static_cast<int64_t>(event->time) + state.offset < now) {
            if (j == 0 && event->kind == EVENT_CC && event->number == CC_TEMPO)
                SetTempo(event->value ? event->value : 120);
            ++state.next;
        }
        if (!event)
            state.ended = true;
    }
    // Published here as well, since no timer pass may follow while the player is paused.
    PublishView();
    PostPlayed(-1);
}

void Player::Restart(bool force)
{
    // Once prepared, the state is not built again until it is forced or Render has used it up.
    if (!force && (!song || prepared))
        return;
    Pause();
    WaitForCallback();
    hasPendingStart = false;
    prepared = true;
    trackCount = header ? std::min<int32_t>(header->trackCount, TrackSlots) : 0;
    looping = false;
    playToActive = false;
    keyCount.fill(0);

    for (int j = 0; j < TrackSlots; ++j) {
        TrackState& state = trackStates[static_cast<size_t>(j)];
        const ModuleInformation* module = ModuleOf(j);
        state.module = module ? &module->controls : nullptr;
        state.next = 0;
        state.changed.store(false, std::memory_order_relaxed);
        state.ended = false;
        if (tracks) {
            const VDLTrackHeader& head = tracks[j];
            state.offset = head.stepShift;
            state.channel = head.channel;
            state.port = head.port;
        }
        state.program.store(0, std::memory_order_relaxed);
        state.FreeNotes();
        // The controls start from the module's own defaults, or from 0 without a module.
        for (size_t c = 0; c < state.controls.size(); ++c)
            state.controls[c].store(module ? module->controls[c].value : 0, std::memory_order_relaxed);
    }

    position = Position();
    JumpNow(0);
    // Cleared before the conductor entry is taken, because that sets the key only when an entry
    // stands at measure 0.
    key = 0;
    TakeConductorEntry(0);
    SetTempo(120);
    PublishView();
    PostPlayed(-1);
}

// Takes up a changed measure layout while keeping the tick. Tick 3,840 is the start of measure 2
// when measures have 1,920 ticks, but measure 2 tick 960 when they have 1,440. The loop start goes
// the other way: its position is kept and its tick computed anew.
void Player::Refresh()
{
    StopTimer(false);
    WaitForCallback();
    position = TicksPosition(now);
    loopStartTicks = PositionTicks(loopStart);
    Locate(position);
    if (playing.load(std::memory_order_acquire))
        StartTimer();
}

// ---- render --------------------------------------------------------------------

void Player::Render()
{
    // Expects the track states as Restart leaves them, since it reads their next event, offset and
    // channel without setting them.
    if (playing.load(std::memory_order_acquire) || !song)
        return;
    speed.store(1, std::memory_order_relaxed);
    // The render runs the track states to their end, so the next Restart must rebuild them.
    prepared = false;
    playing.store(true, std::memory_order_release);
    playToActive = false;
    // With growing slots no note is dropped for lack of room, as could happen in live playback.
    growNoteSlots = true;

    const TimeSignatureList& conductor = song->conductor;
    const int32_t entryCount = conductor.Count();
    // One whole track after another, each from tick 0, instead of all tracks tick by tick as in
    // playback.
    for (int i = 0; i < trackCount; ++i) {
        TrackState& state = trackStates[static_cast<size_t>(i)];
        const VDLTrack& track = tracks[i];
        const std::string_view name = track.Name();
        output->SetTick(i, 0);
        output->Meta(i, 3, reinterpret_cast<const uint8_t*>(name.data()), static_cast<int>(name.size()));

        SetNow(0);
        // Only track 0 writes the conductor's entries; the others start past the last one.
        int32_t entryIndex = i == 0 ? 0 : entryCount;
        if (entryCount > 0)
            currentEntry = conductor[0];
        for (;;) {
            // The next moment the track does something: its next event or the
            // earliest release of a held note.
            const Event* event = state.ended ? nullptr : track.events.Get(state.next);
            int64_t at = event ? static_cast<int64_t>(event->time) + state.offset : INT32_MAX;
            if (at > INT32_MAX) {
                // Beyond the engine's tick range: never due, so the track ends here.
                state.ended = true;
                event = nullptr;
                at = INT32_MAX;
            }
            // A negative offset can move an event before the start of the song; it then plays at
            // tick 0.
            at = std::max<int64_t>(at, 0);
            for (int32_t k = 0, seen = 0; k < state.slotsUsed && seen < state.activeNotes; ++k) {
                const NoteSlot& slot = state.notes[static_cast<size_t>(k)];
                if (slot.key >= 0) {
                    ++seen;
                    at = std::min<int64_t>(at, slot.offTime);
                }
            }

            // Track 0: every conductor entry at the start of its measure, in
            // order, before the events due at or after that tick.
            if (entryIndex < entryCount) {
                TimeSignature entry;
                {
                    AutoLock lock(song->conductor);
                    entry = conductor[entryIndex];
                }
                const int64_t entryAt
                    = std::clamp<int64_t>(conductor.PositionToTicks(Position(entry.measure, 0)), 0, INT32_MAX);
                // On a tie the entry goes first, so a time signature precedes the events on the
                // first tick of its measure.
                if (entryAt <= at) {
                    currentEntry = entry;
                    position = Position(entry.measure, 0);
                    // Not below the current tick, so the times handed to the output do not run
                    // backwards.
                    SetNow(static_cast<int32_t>(std::max<int64_t>(entryAt, now)));
                    ticksPerMeasure = currentEntry.MeasureLength(Resolution());
                    ticksPerBeat = currentEntry.BeatLength(Resolution());
                    const std::string_view mark = currentEntry.Mark();
                    output->SetTick(0, now);
                    output->Meta(0, 6, reinterpret_cast<const uint8_t*>(mark.data()), static_cast<int>(mark.size()));
                    output->TimeSignature(currentEntry.numerator, currentEntry.denominator, currentEntry.key, 24);
                    ++entryIndex;
                    continue;
                }
            }

            // Only `now` moves: nothing on the way reads the measure position.
            SetNow(static_cast<int32_t>(at));
            // Track 0 goes on until the last entry is written, even when its events are finished.
            // The time of the next moment is then INT32_MAX, so each remaining entry comes due in
            // turn.
            if (PlayTrack(i) && entryIndex >= entryCount)
                break;
        }
    }
    growNoteSlots = false;
    // The render is over: a later Render or Resume on this engine may run.
    playing.store(false, std::memory_order_release);
}

// ---- the play monitor's steps ------------------------------------------------

void Player::StepControl(int track, int number, int delta)
{
    if (track < 0 || track >= TrackSlots || number < 0 || number > 255)
        return;
    // Between two passes of the timer: control 64 rewrites the track's note
    // flags, which the pass writes too.
    AutoLock lock(passLock);
    TrackState& state = trackStates[static_cast<size_t>(track)];
    static const VirtualControl plainControl;
    const ModuleInformation* module = ModuleOf(track);
    const VirtualControl& control = module ? module->controls[static_cast<size_t>(number)] : plainControl;
    const int32_t value = state.controls[static_cast<size_t>(number)].load(std::memory_order_relaxed) + delta;
    // A step that would leave the control's range is ignored, not clamped, and sends nothing.
    if (value > control.RawMax() || value < control.RawMin())
        return;
    SendControl(track, number, 0, value, true);
    // A new bank takes effect only with a program change, so the current program is sent again
    // after it.
    if ((number == 0 || number == 32) && state.channel < 16)
        SendShort(track, state, 0xC0, static_cast<uint8_t>(state.program.load(std::memory_order_relaxed)), 0);
}

void Player::StepProgram(int track, int delta)
{
    if (track < 0 || track >= TrackSlots)
        return;
    AutoLock lock(passLock);
    TrackState& state = trackStates[static_cast<size_t>(track)];
    const int32_t program = state.program.load(std::memory_order_relaxed) + delta;
    if (program < 0 || program > 127)
        return;
    // Stored even without a channel, so the number shown and the next step build on it. No bank is
    // sent, so the device keeps the one it has.
    state.program.store(program, std::memory_order_relaxed);
    if (state.channel < 16)
        SendShort(track, state, 0xC0, static_cast<uint8_t>(program), 0);
}

void Player::IncControl(int track, int number) { StepControl(track, number, 1); }
void Player::DecControl(int track, int number) { StepControl(track, number, -1); }
void Player::IncProgram(int track) { StepProgram(track, 1); }
void Player::DecProgram(int track) { StepProgram(track, -1); }
