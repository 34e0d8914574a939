#include "midi/RecordingTake.h"
#include "midi/InputRouting.h"
#include "midi/MidiIn2.h"
#include "midi/Player.h"
#include "model/ListOperations.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {
// The input appends in arrival order. The times only go back when the engine
// was moved back during the take (a loop or a locate from a track window);
// such events keep their arrival order among equal times, and the list is in
// order before it is merged, so nothing recorded is refused.
std::unique_ptr<EventList> InTimeOrder(const EventList& recorded)
{
    std::vector<const Event*> events;
    events.reserve(static_cast<size_t>(recorded.Count()));
    for (int32_t i = 0; i < recorded.Count(); ++i)
        events.push_back(recorded.Get(i));
    std::stable_sort(events.begin(), events.end(), [](const Event* a, const Event* b) { return a->time < b->time; });
    auto ordered = std::make_unique<EventList>();
    for (const Event* event : events)
        ordered->Append(*event);
    ordered->Normalize();
    return ordered;
}
} // namespace

int32_t RecordingTake::EngineClock::Now() const
{
    // The timer thread advances `now` between its passes; the input thread only
    // needs a recent value, read without tearing.
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(player.now)).load(std::memory_order_relaxed);
}

int32_t RecordingTake::EngineClock::At(int64_t stampUs) const { return player.TickAtUs(stampUs); }

RecordingTake::RecordingTake(VDLFile& song, Player& player, MidiIn2& input, UndoHistory& undo, InputRouting* routing,
    MessageTarget* endNotify, Notify notify)
    : song(song),
      player(player),
      input(input),
      undo(undo),
      routing(routing),
      endNotify(endNotify),
      notify(std::move(notify)),
      clock(player),
      tempoScale(std::clamp(player.TempoScale(), TempoScaleMin, TempoScaleMax))
{}

RecordingTake::~RecordingTake()
{
    if (running)
        Abandon();
}

void RecordingTake::SetRecordTrack(int32_t track)
{
    settings.track = track;
    if (routing)
        routing->SetThruTrack(track);
}

void RecordingTake::SetTempoScale(uint32_t scale)
{
    tempoScale = std::clamp(scale, TempoScaleMin, TempoScaleMax);
    player.tempoScale.store(tempoScale);
}

void RecordingTake::StopTake()
{
    player.recording = false;
    player.recordTrack = -1;
    player.endNotify = nullptr;
    input.EndRecording();
    running = false;
}

bool RecordingTake::Drop()
{
    if (!running)
        return false;
    StopTake();
    return true;
}

void RecordingTake::Abandon()
{
    player.Pause();
    if (running)
        StopTake();
    player.tempoScale.store(tempoScale);
}

void RecordingTake::StartPlayback(const Settings& take)
{
    if (take.hasStart) {
        takeStart = take.start;
        player.PlayAtHS(take.start.measure, take.start.tick);
    } else {
        takeStart = player.position;
    }
    if (take.hasEnd)
        player.PlayTo(take.end.measure, take.end.tick);
    else
        player.Resume();
}

void RecordingTake::Begin(const Settings& take)
{
    SetRecordTrack(take.track);
    Abandon();
    settings = take;
    input.Recorded().Clear();
    player.recording = true;
    player.recordTrack = take.replace ? take.track : -1;
    player.endNotify = endNotify;
    player.metronome = take.metronome;
    running = true;
    // The engine is at the take's start before the input stamps anything:
    // a message in between would carry the old position's time.
    StartPlayback(take);
    input.BeginRecording(&clock);
}

void RecordingTake::Play(const Settings& range)
{
    Abandon();
    StartPlayback(range);
}

bool RecordingTake::Finish()
{
    if (!running || !input.Recording())
        return false;
    takeEnd = player.position;
    StopTake();
    // Keys still down when the take ends sound up to its end (a gate of 0
    // would play them for one tick).
    input.CloseHeldNotes(player.now);
    const int32_t track = settings.track;
    EventList& events = song.Events(track);
    undo.ReadyUndo("EVENTLIST", events.Clone(), track, 0);
    if (settings.replace)
        ErasePositionRange(events, takeStart, takeEnd);
    MergeClip(events, *InTimeOrder(input.Recorded()), Position(0, 0));
    events.Normalize();
    if (notify)
        notify(4, track, -1);
    undo.AddUndoBuffer();
    return true;
}

void RecordingTake::TrackInserted(int32_t index)
{
    if (index > settings.track)
        return;
    ++settings.track;
    if (running && settings.replace)
        player.recordTrack = settings.track;
    if (routing && routing->ThruTrack() == settings.track - 1)
        routing->SetThruTrack(settings.track);
}

bool RecordingTake::TrackDeleted(int32_t index)
{
    if (index > settings.track)
        return false;
    if (index == settings.track)
        return Drop();
    --settings.track;
    if (running && settings.replace)
        player.recordTrack = settings.track;
    if (routing && routing->ThruTrack() == settings.track + 1)
        routing->SetThruTrack(settings.track);
    return false;
}
