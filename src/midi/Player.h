#pragma once
#include "base/CriticalSection.h"
#include "config/ModuleInformation.h"
#include "midi/PlayerView.h"
#include "midi/TempoClock.h"
#include "model/Position.h"
#include "model/TimeSignature.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Config;
class Event;
class MIDIOutBase;
class MessageTarget;
class ModuleManager;
class Player;
class PlayerTimeSource;
class VDLFile;
class VDLHeader;
class VDLTrack;
class RecordingTake;
namespace TransportProgress {
bool RunCommand(Player& player, int command, int currentMeasure);
}

// What the engine takes from the application: the main window it posts
// UM_PLAYED to, the module registry virtual controls expand through, and the
// settings with the metronome notes. Any of them may be null.
struct PlayerApplication {
    MessageTarget* mainWindow = nullptr;
    const ModuleManager* modules = nullptr;
    const Config* settings = nullptr;
};

// The sequence engine: turns the song into MIDI messages in time. A 3 ms
// periodic timer calls TimerCallback, which converts the wall time that passed
// into ticks at the tempo in force and processes them one by one: per tick every
// track in index order first releases the notes whose gate ran out, then sends
// its due events with the track's port, channel and shifts applied. Render
// drives the same machinery through a whole song without a timer (SMF export).
//
// Threads: the timer thread runs TimerCallback; everything else runs on the
// user-interface thread, which stops the timer (and waits for a running call)
// before it repositions the engine. Mute, solo and the monitor's control steps
// run while the timer runs: they take the pass lock, so they fall between two
// passes over the tracks. speed and tempoScale are single atomic fields.
// The tick path allocates nothing and never waits for the user interface: it
// only posts UM_PLAYED. `now` is written atomically, so the input thread may
// read it (through std::atomic_ref) while the timer advances it.
class Player {
public:
    static constexpr int TrackSlots = 64;
    // Held notes per track while playing; the slots are allocated with the
    // engine, so the timer thread never allocates. A note beyond them is
    // dropped and counted in droppedNotes. Render grows the table instead and
    // never drops a note.
    static constexpr int NoteSlots = 1024;
    static constexpr int TemplateBufferSize = 200;
    static constexpr uint32_t DefaultTimerPeriodMs = 3;
    static constexpr int WarmupCalls = 5;

    using Application = PlayerApplication;

    // A sounding note, released on the channel and port it was started on
    // (a later EVENT_CHANNEL of its track does not move its note-off).
    struct NoteSlot {
        int32_t offTime = -1; // tick at which the note is released
        int16_t key = -1;     // -1 = free
        uint8_t channel = 0;
        uint8_t port = 0;
    };

    struct TrackState {
        int32_t next = 0;    // index of the next event of the track's list to look at
        int32_t offset = 0;  // the track's stepShift in ticks
        uint8_t channel = 0; // 0-15; 16 or more: the track sends nothing
        uint8_t port = 0;
        bool ended = false;
        std::atomic<bool> changed {false}; // played or released since the views last looked
        std::atomic<bool> muted {false};   // notes suppressed; kept across songs
        std::vector<NoteSlot> notes = std::vector<NoteSlot>(NoteSlots);
        int32_t slotsUsed = 0;                 // one past the highest slot occupied since the last FreeNotes
        std::array<int32_t, 128> noteCount {}; // sounding instances per key
        // Per key: bit 0 sounded since the last reset, bit 15 held by the sustain pedal.
        std::array<int32_t, 128> noteFlags {};
        // Counts the changes of noteFlags, so a published picture copies the
        // table only when it changed since that picture last held it.
        uint32_t flagsVersion = 0;
        int32_t activeNotes = 0;
        // Current raw value per control number (0-127 MIDI, 128-255 virtual).
        std::array<std::atomic<int32_t>, 256> controls {};
        std::atomic<int32_t> program {0};
        // The virtual controls of the track's module (from the header's module at Restart).
        const ModuleInformation::Controls* module = nullptr;

        void FreeNotes();
    };

    // Bits of noteFlags.
    static constexpr int32_t NoteSounded = 0x0001;
    static constexpr int32_t NoteSustained = 0x8000;

    // output null: the shared DummyOut. time null: the system clock and timer.
    explicit Player(const Application& app = {}, MIDIOutBase* output = nullptr, PlayerTimeSource* time = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Pause, attach the song (or detach with null), Restart with force.
    void SetSong(VDLFile* song);
    VDLFile* Song() const { return song; }
    MIDIOutBase& Output() const { return *output; }

    void StartTimer();
    // noWait: from the engine's own call (it must not wait for itself).
    void StopTimer(bool noWait = false);
    // The periodic timer's call: catch up with the wall time, tick by tick.
    void TimerCallback();

    // Advance one tick. False when the tick ended playback (song end or the
    // stop position); true otherwise.
    bool ProcessTick();
    // True when the track has ended and holds no notes.
    bool PlayTrack(int track);
    void PlayEvent(int track, const Event& event);
    // p2 is the event's gate, p1 its value; live expands virtual controls
    // through the track's module.
    void SendControl(int track, int number, int32_t p2, int32_t p1, bool live);
    void SendProgram(int track, int32_t program, uint16_t bank);
    void SetTempo(int32_t bpm);
    // The reset burst: controls 64, 120 and 123 = 0 on every channel of ports 0-3.
    void SilenceAll();
    void Locate(const Position& p);
    void Restart(bool force);
    // Re-locate at `now` after the song's data changed; playback continues.
    void Refresh();
    // Drive the output through the whole song without a timer (SMF export).
    void Render();

    // The play monitor's steps: within the control's raw range / 0-127, then sent.
    void IncControl(int track, int number);
    void DecControl(int track, int number);
    void IncProgram(int track);
    void DecProgram(int track);

    // Transport (user operations).
    void Resume();
    void Pause();
    void PlayAtHS(int measure, int tick);
    void PlayTo(int measure, int tick);
    void SetLoopRange(const Position& start, const Position& end);
    void PlayLoop();
    void SetMute(int track, bool mute);
    void Solo(int track);
    void StepToNextEvent(int track);

    // Two wrapping 32-bit counters: b - a, or b + (0xFFFFFFFF - a) when a > b.
    static uint32_t ElapsedBetween(uint32_t a, uint32_t b) { return a <= b ? b - a : b + (0xFFFFFFFFu - a); }

    // The newest published picture of position, tempo, key, key counts and
    // the per-track monitor state. One reading thread only (the user
    // interface): the handover swaps a buffer the reader owns.
    void ReadView(PlayerView& view) const;

    // Flags and per-track values that are single atomics, safe from any thread.
    bool Playing() const { return playing.load(std::memory_order_acquire); }
    bool TimerRunning() const { return timerRunning.load(std::memory_order_acquire); }
    uint32_t Speed() const { return speed.load(std::memory_order_relaxed); }
    void SetSpeed(uint32_t factor) { speed.store(factor, std::memory_order_relaxed); }
    uint32_t TempoScale() const { return tempoScale.load(std::memory_order_relaxed); }
    void SetTempoScale(uint32_t scale) { tempoScale.store(scale, std::memory_order_relaxed); }
    void SetEndNotify(MessageTarget* target) { endNotify.store(target, std::memory_order_release); }
    void SetQuiet(bool on) { quiet.store(on, std::memory_order_relaxed); }
    // The time from a message's due time to when it is heard (the output's
    // latency, MIDIOut::LatencyUs); the published heard position trails by it.
    void SetOutputLatency(int64_t us) { outputLatencyUs.store(us, std::memory_order_relaxed); }
    // The tick heard at `stampUs` (microseconds of the time source): what the
    // recording input stamps a message with. The current tick when no timer
    // pass is near the stamp (before the first one, after a locate, or a
    // stamp on another clock). Any thread.
    int32_t TickAtUs(int64_t stampUs) const;
    bool Muted(int track) const { return TrackAt(track).muted.load(std::memory_order_relaxed); }
    int32_t Program(int track) const { return TrackAt(track).program.load(std::memory_order_relaxed); }
    int32_t Control(int track, int number) const
    {
        return TrackAt(track).controls[static_cast<size_t>(number & 0xFF)].load(std::memory_order_relaxed);
    }
    // Notes that found no free slot while playing, since the song was attached.
    uint32_t DroppedNotes() const { return droppedNotes.load(std::memory_order_relaxed); }
    // True once after the track played or released something.
    bool TakeChanged(int track) { return trackStates[Slot(track)].changed.exchange(false, std::memory_order_relaxed); }

private:
    friend class RecordingTake;
    friend class PlayerWhiteBox; // the engine's own tests
    friend bool TransportProgress::RunCommand(Player& player, int command, int currentMeasure);
    static size_t Slot(int track) { return static_cast<size_t>(track) & (TrackSlots - 1); }
    const TrackState& TrackAt(int track) const { return trackStates[Slot(track)]; }
    void PublishView();

    // Fields, in the engine's order. Outside the engine they are read through
    // ReadView and the calls above.
    CriticalSection timingLock; // lastWallTime, tickTime, wallTime and the usPerTick step
    CriticalSection passLock;   // the pass over all tracks of one tick
    VDLTrack* tracks = nullptr; // the song's 64 tracks; null without a song
    const VDLHeader* header = nullptr;
    VDLFile* song = nullptr;
    int32_t trackCount = 0;
    std::atomic<bool> metronome {true}; // clicks while recording
    bool prepared = false;              // set by Restart, cleared when something plays
    std::atomic<bool> recording {false};
    std::atomic<int32_t> recordTrack {-1};           // not played while recording; -1 = none
    std::atomic<MessageTarget*> endNotify {nullptr}; // UM_PLAYED (0, 0) when playback ends by itself
    MIDIOutBase* output = nullptr;
    Application app;
    std::array<TrackState, TrackSlots> trackStates;
    int32_t tempo = 120;                  // beats per minute in force
    Position position;                    // the tick about to be played
    int32_t now = 0;                      // the same as an absolute tick
    uint32_t key = 0;                     // key code in force
    std::array<int32_t, 128> keyCount {}; // sounding notes per key over the Melody tracks
    uint32_t lastWallTime = 0;            // milliseconds at the previous timer call
    int64_t lastWallUs = 0;               // the same in microseconds of the time source, not wrapping
    uint32_t tickTime = 0;                // microseconds of song time consumed by processed ticks
    uint32_t wallTime = 0;                // scaled microseconds of wall time elapsed
    int32_t usPerTick = 5;                // microseconds per tick, truncated (TempoClock carries the rest)
    uint32_t timerPeriod = DefaultTimerPeriodMs;
    uint32_t ticksPerMeasure = 1920;
    uint32_t ticksPerBeat = 480;
    std::atomic<bool> timerRunning {false};
    uint32_t timerId = 0;
    TimeSignature currentEntry;      // copy of the conductor entry in force
    int32_t warmup = 0;              // timer calls still to skip after StartTimer
    std::atomic<bool> quiet {false}; // no UM_PLAYED to the main window
    std::atomic<bool> playing {false};
    std::atomic<uint32_t> tempoScale {256}; // speed factor in 1/256
    std::atomic<uint32_t> speed {1};        // fast-forward multiplier (4 while F12 is held)
    bool looping = false;
    Position loopStart;
    Position loopEnd;
    bool playToActive = false;
    Position playToEnd;
    Position pendingStart;
    bool hasPendingStart = false;
    std::atomic<bool> inCallback {false};
    // Notes that found no free slot while playing, since the song was attached.
    std::atomic<uint32_t> droppedNotes {0};
    std::atomic<int64_t> outputLatencyUs {0};

    void WaitForCallback() const;
    void PostPlayed(int track);
    void NotifyEnd();
    void ResumeWith(bool armPlayTo, const Position& stopAt);
    void TakeConductorEntry(uint32_t measure);
    void ReleaseNote(int track, TrackState& state, NoteSlot& slot, bool setTick);
    void ReleaseDueAtLoopEnd();
    void LocateAt(const Position& p, int64_t ticks);
    void SetNow(int32_t ticks);
    // SetNow for a jump (locate, restart, skipping ahead): input stamped
    // before it is no longer read off the last timer pass.
    void JumpNow(int32_t ticks);
    // The earliest tick at which some track has something to do (an event due
    // or a note to release), at least `now`; INT32_MAX when none has.
    int64_t NextDueTick() const;
    NoteSlot* FreeSlot(TrackState& state);
    void SendLong(int track, TrackState& state, const uint8_t* bytes, int length, int32_t p2, int32_t p1);
    void SendShort(int track, const TrackState& state, uint8_t status, uint8_t data1, uint8_t data2);
    void Metronome(bool downbeat);
    const ModuleInformation* ModuleOf(int track) const;
    void StepControl(int track, int number, int delta);
    void StepProgram(int track, int delta);
    int64_t PositionTicks(const Position& p) const;
    Position TicksPosition(int64_t ticks) const;
    uint32_t Resolution() const;

    std::unique_ptr<PlayerTimeSource> ownedTime;
    PlayerTimeSource* time = nullptr;
    TempoClock tempoClock;
    uint32_t scaleCarry = 0;      // the 1/256 µs left over by the tempoScale division
    int64_t loopStartTicks = 0;   // loopStart as an absolute tick (the loop jump must not allocate)
    bool lastPassAllDone = false; // every track of the last tick had ended and held no notes
    bool growNoteSlots = false;   // Render: a full slot table grows instead of dropping the note
    // The due time (time source microseconds) of the tick the timer call
    // processes; DueNow outside the timer's catch-up loop.
    int64_t tickDueUs = 0;
    // What the engine's messages carry: tickDueUs during the timer's pass over
    // the tracks, DueNow otherwise (monitor steps and mute from other threads
    // run under the pass lock and so always send "now"). Guarded by passLock.
    int64_t dueUs = 0;
    // The tick the last timer call left to play next and when it falls due,
    // with the wall microseconds a tick lasts: the line TickAtUs reads times from.
    // Guarded by timingLock; anchorValid is cleared when the engine locates.
    bool anchorValid = false;
    int32_t anchorTick = 0;
    int64_t anchorDueUs = 0;
    double anchorUsPerTick = 0;

    // Three pictures handed between one writer (the thread that runs the
    // engine: the timer, or the user interface while the timer is stopped) and
    // one reader. The writer fills `views[viewBack]` and swaps it into the
    // middle; the reader swaps the middle with its own when the fresh bit is set.
    static constexpr uint8_t ViewFresh = 4;
    std::array<PlayerView, 3> views {};
    // Per picture and track: the flagsVersion its noteFlags were copied at.
    std::array<std::array<uint32_t, TrackSlots>, 3> viewFlagsVersions {};
    uint8_t viewBack = 0;
    mutable std::atomic<uint8_t> viewMiddle {1};
    mutable uint8_t viewFront = 2;
    uint64_t viewSequence = 0;
};
