/*
 * Builds, resets and copies a whole song, and keeps its track slots, conductor and header
 * consistent with one another. Edits run under the song's own lock, which has to be re-entrant
 * because resetting the song or inserting a track clears slots while already holding it. Cached
 * event positions derive from the conductor and the resolution, so those are stored first and the
 * event lists normalized afterwards. Layout listeners are called once the method's own lock scope
 * has ended.
 */
#include "model/VDLFile.h"
#include "base/AutoLock.h"
#include <algorithm>
#include <cstdio>
#include <vector>

VDLFile::VDLFile()
{
    for (VDLTrack& track : tracks)
        track.events.Attach(this, &track);
    // The conductor reads the resolution through this pointer into the song's own header, so later
    // changes to the header reach it without another call.
    conductor.SetResolutionSource(&header.resolution);
}

VDLFile::~VDLFile() = default;

std::unique_ptr<UndoObject> VDLFile::Clone() const { return Copy(); }

// The new song is constructed first, so its lists and conductor are tied to itself and not to the
// source. The default module is copied here because RestoreFrom does not carry it over; layout
// listeners are not copied either.
std::unique_ptr<VDLFile> VDLFile::Copy() const
{
    auto copy = std::make_unique<VDLFile>();
    copy->defaultModule = defaultModule;
    copy->RestoreFrom(*this);
    return copy;
}

void VDLFile::RestoreFrom(const VDLFile& other)
{
    if (&other == this)
        return;
    // Snapshot the other song under its lock, then store under ours: never both
    // song locks at once.
    std::array<VDLTrackHeader, SlotCount> trackHeaders;
    std::vector<std::unique_ptr<EventList>> lists;
    VDLHeader songHeader;
    TimeSignatureList entries;
    {
        AutoLock otherLock(const_cast<VDLFile&>(other));
        lists.reserve(SlotCount);
        for (int32_t i = 0; i < SlotCount; ++i) {
            // Assigning to the header type takes just the header part of the track; its events are
            // copied separately below.
            trackHeaders[static_cast<size_t>(i)] = other.tracks[static_cast<size_t>(i)];
            lists.push_back(std::make_unique<EventList>());
            lists.back()->Assign(other.tracks[static_cast<size_t>(i)].events);
        }
        songHeader = other.header;
        entries.Assign(other.conductor);
    }
    AutoLock lock(*this);
    // Header and conductor go in before the tracks, because Normalize works out positions from the
    // resolution and the measure lengths.
    static_cast<VDLHeader&>(header) = songHeader;
    conductor.Assign(entries);
    for (int32_t i = 0; i < SlotCount; ++i) {
        VDLTrack& track = tracks[static_cast<size_t>(i)];
        static_cast<VDLTrackHeader&>(track) = trackHeaders[static_cast<size_t>(i)];
        // Swapping avoids a second copy of the events. The replaced ones end up in the local
        // lists, which were declared before the lock and are therefore freed after it is released.
        track.events.Swap(*lists[static_cast<size_t>(i)]);
        track.events.Normalize();
    }
}

void VDLFile::ClearTrack(int32_t slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    AutoLock lock(*this);
    VDLTrack& track = tracks[static_cast<size_t>(slot)];
    // A track that holds nothing but its end mark at tick 0 keeps its list:
    // a new song and every load clear dozens of such tracks, and building the
    // same list again costs allocations and a measure index each.
    const Event* only = track.events.Count() == 1 ? track.events.Get(0) : nullptr;
    const bool empty = only && only->kind == EVENT_END && only->number == 0 && only->time == 0 && only->gate == 0
        && only->value == 0 && only->dataLength == 0 && track.events.MeasureCount() == 1;
    if (!empty) {
        track.events.Clear();
        track.events.Append(std::make_unique<Event>(EVENT_END, 0, 0, 0, 0));
        track.events.Normalize();
    }

    VDLTrackHeader& h = track;
    // The defaults come first, since this assignment would overwrite the fields set below.
    h = VDLTrackHeader();
    h.FillBytes(16, 48, 255);
    h.mode = TRACK_MELODY;
    h.port = 0;
    h.channel = 0;
    h.keyShift = 0;
    h.stepShift = 0;
    h.velocityShift = 0;
    h.drumBankMsb = 127;
    h.drumBankLsb = 0;
    h.drumProgram = 0;
    h.module = defaultModule;
}

namespace {
// Places the control in measure 0 at the given tick and leaves normalizing the list to the caller.
void InsertControl(EventList& events, uint8_t control, uint16_t value, int32_t tick)
{
    events.Insert(std::make_unique<Event>(EVENT_CC, control, 0, 0, value), Position(0, tick));
}
} // namespace

void VDLFile::NewSong(uint8_t module)
{
    ResetSong(module);
    TellLayout([](TrackLayoutListener& listener) { listener.SongReset(); });
}

template <typename Call>
void VDLFile::TellLayout(Call call)
{
    // A copy: a listener may remove itself while it is told.
    const std::vector<TrackLayoutListener*> listeners = layoutListeners;
    for (TrackLayoutListener* listener : listeners)
        call(*listener);
}

void VDLFile::AddLayoutListener(TrackLayoutListener* listener)
{
    // Null and repeated listeners are ignored, so one registration is enough to be told once per
    // change.
    if (listener && std::find(layoutListeners.begin(), layoutListeners.end(), listener) == layoutListeners.end())
        layoutListeners.push_back(listener);
}

void VDLFile::RemoveLayoutListener(TrackLayoutListener* listener)
{
    layoutListeners.erase(std::remove(layoutListeners.begin(), layoutListeners.end(), listener), layoutListeners.end());
}

void VDLFile::ResetSong(uint8_t module)
{
    AutoLock lock(*this);
    // Set before the slots are cleared, because ClearTrack gives this module to each track.
    defaultModule = module;

    header.Zero();
    header.SetMagic();
    header.resolution = NewSongResolution;
    header.SetTitle("Untitled");
    header.SetCopyright("Copyright(C) by ?");
    header.trackCount = NewSongTrackCount;

    conductor.Clear();
    TimeSignature setup;
    setup.measure = 0;
    setup.SetMark("Setup");
    conductor.Set(setup);
    TimeSignature start;
    start.measure = 1;
    start.SetMark("Start");
    conductor.Set(start);

    // Clears the slots beyond the new track count too, so nothing of the previous song stays in
    // them.
    for (int32_t i = 0; i < SlotCount; ++i)
        ClearTrack(i);

    VDLTrack& conductorTrack = tracks[0];
    conductorTrack.SetName("Conductor Track");
    InsertControl(conductorTrack.events, CC_TEMPO, 120, 0);
    conductorTrack.events.Normalize();

    VDLTrack& setupTrack = tracks[1];
    setupTrack.SetName("System Setup");
    InsertControl(setupTrack.events, 160, 0, 0);
    setupTrack.events.Normalize();
    InsertControl(setupTrack.events, 161, 0, 240);
    setupTrack.events.Normalize();
    setupTrack.port = 0;
    setupTrack.channel = 0;

    // Channels are stored from 0 but named from 1: slot 2 gets channel 0 and "CH #1", and slot 11
    // gets channel 9 and "CH #10", the rhythm track.
    for (int32_t i = 2; i < NewSongTrackCount; ++i) {
        VDLTrack& track = tracks[static_cast<size_t>(i)];
        char name[VDLTrackHeader::NameSize];
        if (i == 11) {
            std::snprintf(name, sizeof name, "CH #10 (Rhythm channel)");
            track.mode = TRACK_RHYTHM;
            track.drumBankMsb = 127;
            track.drumBankLsb = 0;
            track.drumProgram = 0;
        } else {
            std::snprintf(name, sizeof name, "CH #%d", i - 1);
        }
        track.SetName(name);
        track.port = 0;
        track.channel = static_cast<uint8_t>(i - 2);
        EventList& events = track.events;
        // The setup events follow one another 60 ticks apart, from tick 480 to tick 900. These are
        // fixed ticks, not derived from the resolution.
        InsertControl(events, 7, 100, 480);
        events.Normalize();
        InsertControl(events, 10, 64, 540);
        events.Normalize();
        events.Insert(std::make_unique<Event>(EVENT_PC, 0, 0, 0xFFFF, 0), Position(0, 600));
        events.Normalize();
        InsertControl(events, 91, 40, 660);
        events.Normalize();
        InsertControl(events, 93, 0, 720);
        events.Normalize();
        InsertControl(events, 94, 0, 780);
        events.Normalize();
        InsertControl(events, 74, 64, 840);
        events.Normalize();
        InsertControl(events, 71, 64, 900);
        events.Normalize();
    }

    // The tracks in use end with the setup measure.
    const uint32_t setupEnd = conductor.MeasureLength(0);
    // Measure 0 starts at tick 0, so its length is also the tick where it ends: 1920 for 4/4 at
    // 480 ticks per quarter. Unused slots keep their end mark at tick 0, the state that ClearTrack
    // leaves alone.
    for (int32_t i = 0; i < NewSongTrackCount; ++i) {
        EventList& events = tracks[static_cast<size_t>(i)].events;
        Event* end = events.Get(events.Count() - 1);
        if (end && end->kind == EVENT_END)
            end->time = setupEnd;
        events.Normalize();
    }
}

void VDLFile::InsertTrack(int32_t index)
{
    {
        AutoLock lock(*this);
        const int32_t used = header.trackCount;
        // An index equal to the count appends. A refused insertion returns from the whole method,
        // so listeners hear nothing.
        if (used > MaxTrackCount - 1 || index < 0 || index > used)
            return;
        // Runs from the top down so that no track is overwritten before it is copied. With 5
        // tracks and index 2, slots 4, 3 and 2 move to 5, 4 and 3, then slot 2 is cleared.
        for (int32_t i = used - 1; i >= index; --i)
            tracks[static_cast<size_t>(i + 1)].CopyFrom(tracks[static_cast<size_t>(i)]);
        ClearTrack(index);
        header.trackCount = static_cast<uint16_t>(used + 1);
    }
    TellLayout([index](TrackLayoutListener& listener) { listener.TrackInserted(index); });
}

void VDLFile::DeleteTrack(int32_t index)
{
    {
        AutoLock lock(*this);
        const int32_t used = std::min<int32_t>(header.trackCount, SlotCount);
        if (index < 0 || index >= used)
            return;
        // Runs upwards for the same reason. With 5 tracks and index 2, slots 3 and 4 move to 2 and
        // 3. Slot 4 keeps its old content outside the count until InsertTrack overwrites or clears
        // it.
        for (int32_t i = index + 1; i < used; ++i)
            tracks[static_cast<size_t>(i - 1)].CopyFrom(tracks[static_cast<size_t>(i)]);
        header.trackCount = static_cast<uint16_t>(used - 1);
    }
    TellLayout([index](TrackLayoutListener& listener) { listener.TrackDeleted(index); });
}

void VDLFile::ChangeResolution(uint16_t newResolution, bool rescale)
{
    if (newResolution == 0)
        return;
    AutoLock lock(*this);
    const uint64_t oldResolution = header.resolution;
    // Stored before the loop because Normalize needs the new value; the old one is kept for
    // scaling. Conductor entries are placed by measure, not by tick, and need no rescaling.
    header.resolution = newResolution;
    const int32_t used = std::min<int32_t>(header.trackCount, SlotCount);
    const bool scale = rescale && oldResolution != 0 && oldResolution != newResolution;
    for (int32_t t = 0; t < used; ++t) {
        EventList& events = tracks[static_cast<size_t>(t)].events;
        if (scale) {
            for (int32_t i = 0; i < events.Count(); ++i) {
                Event* event = events.Get(i);
                if (!event)
                    continue;
                // Adding half the divisor rounds to the nearest tick: time 103 going from 480 to
                // 96 gives (9888 + 240) / 480 = 21. The 64-bit product cannot overflow, and the
                // result is capped instead of wrapping.
                const uint64_t time = (event->time * uint64_t {newResolution} + oldResolution / 2) / oldResolution;
                event->time = static_cast<uint32_t>(std::min<uint64_t>(time, UINT32_MAX));
                // Other kinds keep their gate unchanged. A scaled gate stops at the 16-bit limit:
                // 40000 going from 480 to 960 would be 80000 and becomes 65535.
                if (IsNoteKind(event->kind) || event->kind == EVENT_REST) {
                    const uint64_t gate = (event->gate * uint64_t {newResolution} + oldResolution / 2) / oldResolution;
                    event->gate = static_cast<uint16_t>(std::min<uint64_t>(gate, 0xFFFF));
                }
            }
        }
        // Cached positions depend on the resolution, rescaled or not.
        events.Normalize();
    }
}
