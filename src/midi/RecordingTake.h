#pragma once
#include "midi/TickClock.h"
#include "model/Position.h"
#include <cstdint>
#include <functional>

class InputRouting;
class MessageTarget;
class MidiIn2;
class Player;
class UndoHistory;
class VDLFile;

// One realtime recording take, without its dialog: the song plays while the
// input collects what is played into its own list, and when the take ends the
// list is mixed into the record track (after erasing the recorded range in
// replace mode) as one undoable edit. Runs on the user-interface thread.
class RecordingTake {
public:
    static constexpr uint32_t TempoScaleMin = 25;
    static constexpr uint32_t TempoScaleMax = 768;
    static constexpr uint32_t TempoScaleNormal = 256; // 100%

    struct Settings {
        int32_t track = 1;
        bool replace = false; // erase the recorded range first (otherwise mix)
        bool metronome = true;
        bool hasStart = false; // otherwise the take starts at the player's position
        Position start;
        bool hasEnd = false; // otherwise it runs until Finish
        Position end;
    };
    // Told (code, a, b) when the record track's events changed, as Broadcast takes it.
    using Notify = std::function<void(int32_t code, int32_t a, int32_t b)>;

    // endNotify receives UM_PLAYED (0, 0) when the player stops at the end
    // position; the owner then calls Finish. routing may be null.
    RecordingTake(VDLFile& song, Player& player, MidiIn2& input, UndoHistory& undo, InputRouting* routing,
        MessageTarget* endNotify, Notify notify);
    ~RecordingTake();
    RecordingTake(const RecordingTake&) = delete;
    RecordingTake& operator=(const RecordingTake&) = delete;

    // Stops whatever plays or records, then starts a take.
    void Begin(const Settings& settings);
    // Ends the take and keeps what was recorded; false when no take was running.
    bool Finish();
    // Ends the take (if any) without keeping anything, and stops playback.
    void Abandon();
    // Plays the range of the settings without recording.
    void Play(const Settings& settings);
    // 25-768 in 1/256: the speed of all playback from now on (recorded times stay song ticks).
    void SetTempoScale(uint32_t scale);
    uint32_t TempoScale() const { return tempoScale; }
    // The record track for the echo (the dialog's track list).
    void SetRecordTrack(int32_t track);

    // The song's tracks moved: the take (and the echo) follow the record
    // track. Deleting the record track drops a running take (true then).
    // Both may run while the caller holds the song lock: they never wait
    // for the engine, which keeps playing until the owner stops it.
    void TrackInserted(int32_t index);
    bool TrackDeleted(int32_t index);
    // Ends a running take without keeping anything and without stopping
    // playback; false when none was running.
    bool Drop();
    int32_t Track() const { return settings.track; }

    bool Running() const { return running; }
    const Position& TakeStart() const { return takeStart; }
    const Position& TakeEnd() const { return takeEnd; }

private:
    // The engine's tick for the input thread's time stamps.
    class EngineClock : public TickClock {
    public:
        explicit EngineClock(const Player& player) : player(player) {}
        int32_t Now() const override;
        int32_t At(int64_t stampUs) const override;

    private:
        const Player& player;
    };
    void StopTake();
    void StartPlayback(const Settings& settings);

    VDLFile& song;
    Player& player;
    MidiIn2& input;
    UndoHistory& undo;
    InputRouting* routing;
    MessageTarget* endNotify;
    Notify notify;
    EngineClock clock;
    Settings settings;
    bool running = false;
    Position takeStart;
    Position takeEnd;
    uint32_t tempoScale = TempoScaleNormal;
};
