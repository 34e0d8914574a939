#include "model/UndoHistory.h"
#include "base/AutoLock.h"
#include "model/UndoEventDelete.h"
#include "model/VDLFile.h"
#include <algorithm>

namespace {
struct Change {
    int32_t code = 0;
    int32_t a = 0;
    int32_t b = 0;
};

bool TrackSlotValid(int32_t track) { return track >= 0 && track < VDLFile::SlotCount; }

// Cached positions follow the conductor and the resolution, so restoring
// either needs the tracks normalized again.
void NormalizeTracks(VDLFile& song, int32_t count)
{
    const int32_t used = std::clamp<int32_t>(count, 0, VDLFile::SlotCount);
    for (int32_t i = 0; i < used; ++i)
        song.Events(i).Normalize();
}

std::unique_ptr<UndoObject> CloneTrackEvents(const VDLFile& song, int32_t track) { return song.Events(track).Clone(); }

Change RestoreTrackEvents(VDLFile& song, const UndoBuffer& record)
{
    EventList& events = song.Events(record.track);
    events.Assign(static_cast<const EventList&>(*record.object));
    events.Normalize();
    return {4, record.track, -1};
}

Change DeleteInsertedEvents(VDLFile& song, const UndoBuffer& record)
{
    const auto& inserted = static_cast<const UndoEventDelete&>(*record.object);
    EventList& events = song.Events(record.track);
    events.DeleteRange(inserted.first, inserted.last);
    events.Normalize();
    return {4, record.track, -1};
}

std::unique_ptr<UndoObject> CloneConductor(const VDLFile& song, int32_t) { return song.conductor.Clone(); }

Change RestoreConductor(VDLFile& song, const UndoBuffer& record)
{
    AutoLock lock(song);
    song.conductor.Assign(static_cast<const TimeSignatureList&>(*record.object));
    NormalizeTracks(song, song.TrackCount());
    return {3, -1, 0};
}

std::unique_ptr<UndoObject> CloneSong(const VDLFile& song, int32_t) { return song.Clone(); }

Change RestoreSong(VDLFile& song, const UndoBuffer& record)
{
    AutoLock lock(song);
    song.RestoreFrom(static_cast<const VDLFile&>(*record.object));
    // The tracks were copied before the conductor: renumber their positions.
    NormalizeTracks(song, VDLFile::SlotCount);
    return {1, 0, 0};
}

std::unique_ptr<UndoObject> CloneTrackHeader(const VDLFile& song, int32_t track)
{
    AutoLock lock(const_cast<VDLFile&>(song));
    return std::make_unique<VDLTrackHeaderU>(static_cast<const VDLTrackHeader&>(song.Track(track)));
}

Change RestoreTrackHeader(VDLFile& song, const UndoBuffer& record)
{
    AutoLock lock(song);
    static_cast<VDLTrackHeader&>(song.Track(record.track))
        = static_cast<const VDLTrackHeaderU&>(*record.object).Header();
    return {2, record.track, 0};
}

std::unique_ptr<UndoObject> CloneSongHeader(const VDLFile& song, int32_t)
{
    AutoLock lock(const_cast<VDLFile&>(song));
    return song.header.Clone();
}

Change RestoreSongHeader(VDLFile& song, const UndoBuffer& record)
{
    AutoLock lock(song);
    static_cast<VDLHeader&>(song.header) = static_cast<const VDLHeaderU&>(*record.object).Header();
    // The header holds the track count and the resolution: everything may show differently.
    NormalizeTracks(song, VDLFile::SlotCount);
    return {1, 0, 0};
}

// One row per snapshot kind: how the part of the song it covers is cloned
// (for the opposite side) and how the snapshot is put back.
struct SnapshotKind {
    int32_t typeId;
    bool perTrack; // the record's track names the slot it covers
    std::unique_ptr<UndoObject> (*clone)(const VDLFile& song, int32_t track);
    Change (*restore)(VDLFile& song, const UndoBuffer& record);
};

// An insertion's record is undone by deleting the rows again; what it
// overwrites is the track's list, so its opposite is a clone of that list.
constexpr SnapshotKind Kinds[] = {
    {UndoTypeId::EventList, true, CloneTrackEvents, RestoreTrackEvents},
    {UndoTypeId::UndoEventDelete, true, CloneTrackEvents, DeleteInsertedEvents},
    {UndoTypeId::TimeSignatureList, false, CloneConductor, RestoreConductor},
    {UndoTypeId::VDLFile, false, CloneSong, RestoreSong},
    {UndoTypeId::VDLTrackHeaderU, true, CloneTrackHeader, RestoreTrackHeader},
    {UndoTypeId::VDLHeaderU, false, CloneSongHeader, RestoreSongHeader},
};

const SnapshotKind* KindOf(const UndoBuffer& record)
{
    if (!record.object)
        return nullptr;
    const int32_t id = record.object->TypeId();
    for (const SnapshotKind& kind : Kinds) {
        if (kind.typeId == id)
            return kind.perTrack && !TrackSlotValid(record.track) ? nullptr : &kind;
    }
    return nullptr; // no other snapshot kind is ever recorded
}

// Put record at the newest slot of side; the record in the oldest slot is freed.
void PushNewest(
    std::array<std::unique_ptr<UndoBuffer>, UndoHistory::SlotCount>& side, std::unique_ptr<UndoBuffer> record)
{
    std::move_backward(side.begin(), side.end() - 1, side.end());
    side[0] = std::move(record);
}

std::unique_ptr<UndoBuffer> PopNewest(std::array<std::unique_ptr<UndoBuffer>, UndoHistory::SlotCount>& side)
{
    std::unique_ptr<UndoBuffer> record = std::move(side[0]);
    std::move(side.begin() + 1, side.end(), side.begin());
    side[UndoHistory::SlotCount - 1].reset();
    return record;
}

// Clears a flag when the scope ends, also when a restore throws.
class RestoringFlag {
public:
    explicit RestoringFlag(bool& flag) : flag(flag) { flag = true; }
    ~RestoringFlag() { flag = false; }
    RestoringFlag(const RestoringFlag&) = delete;
    RestoringFlag& operator=(const RestoringFlag&) = delete;

private:
    bool& flag;
};
} // namespace

UndoHistory::UndoHistory(VDLFile& song) : song(song) {}

void UndoHistory::ReadyUndo(std::string name, std::unique_ptr<UndoObject> object, int32_t track, int32_t index)
{
    pending = std::make_unique<UndoBuffer>(std::move(name), std::move(object), track, index);
}

void UndoHistory::AddUndoBuffer()
{
    if (!pending)
        return;
    PushNewest(slots, std::move(pending));
    ClearRedo();
}

void UndoHistory::Undo() { Step(slots, redoSlots); }

void UndoHistory::Redo() { Step(redoSlots, slots); }

void UndoHistory::Step(Slots& from, Slots& to)
{
    if (!from[0])
        return;
    const SnapshotKind* kind = KindOf(*from[0]);
    // The opposite record is made before anything is popped: when the clone
    // runs out of memory, both sides stay as they were.
    std::unique_ptr<UndoBuffer> opposite;
    if (kind)
        opposite = std::make_unique<UndoBuffer>(
            from[0]->name, kind->clone(song, from[0]->track), from[0]->track, from[0]->index);
    std::unique_ptr<UndoBuffer> record = PopNewest(from);
    if (!kind)
        return; // a record that cannot be put back is dropped
    PushNewest(to, std::move(opposite));
    Change change;
    {
        RestoringFlag flag(restoring);
        change = kind->restore(song, *record);
        Tell(change.code, change.a, change.b);
    }
}

void UndoHistory::ClearRedo()
{
    for (std::unique_ptr<UndoBuffer>& slot : redoSlots)
        slot.reset();
}

void UndoHistory::Clear()
{
    for (std::unique_ptr<UndoBuffer>& slot : slots)
        slot.reset();
    ClearRedo();
    pending.reset();
}

void UndoHistory::TrackInserted(int32_t index)
{
    RenumberTracks([index](int32_t track) { return track >= index ? track + 1 : track; });
}

void UndoHistory::TrackDeleted(int32_t index)
{
    RenumberTracks([index](int32_t track) { return track == index ? -1 : (track > index ? track - 1 : track); });
}

void UndoHistory::RenumberTracks(const std::function<int32_t(int32_t)>& moved)
{
    // True when the record is to be dropped.
    auto renumber = [&moved](std::unique_ptr<UndoBuffer>& record) {
        const SnapshotKind* kind = KindOf(*record);
        if (!kind || !kind->perTrack)
            return false;
        const int32_t track = moved(record->track);
        if (!TrackSlotValid(track))
            return true;
        record->track = track;
        return false;
    };
    // From the newest record on. A whole-song snapshot puts back the track
    // layout of its time, so the records behind it already name the slots of
    // that layout and stay. Dropped records leave no gap: the older ones move
    // up, keeping their order.
    auto renumberSide = [&renumber](Slots& side) {
        auto kept = side.begin();
        bool behindWholeSong = false;
        for (std::unique_ptr<UndoBuffer>& record : side) {
            if (!record)
                continue;
            if (!behindWholeSong && record->object && record->object->TypeId() == UndoTypeId::VDLFile)
                behindWholeSong = true;
            else if (!behindWholeSong && renumber(record)) {
                record.reset();
                continue;
            }
            *kept++ = std::move(record);
        }
        for (; kept != side.end(); ++kept)
            kept->reset();
    };
    renumberSide(slots);
    renumberSide(redoSlots);
    if (pending && renumber(pending))
        pending.reset();
}

const UndoBuffer* UndoHistory::Slot(int32_t i) const
{
    if (i < 0 || i >= SlotCount)
        return nullptr;
    return slots[static_cast<size_t>(i)].get();
}

const UndoBuffer* UndoHistory::RedoSlot(int32_t i) const
{
    if (i < 0 || i >= SlotCount)
        return nullptr;
    return redoSlots[static_cast<size_t>(i)].get();
}

int32_t UndoHistory::Depth() const
{
    return static_cast<int32_t>(
        std::count_if(slots.begin(), slots.end(), [](const auto& slot) { return slot != nullptr; }));
}

int32_t UndoHistory::RedoDepth() const
{
    return static_cast<int32_t>(
        std::count_if(redoSlots.begin(), redoSlots.end(), [](const auto& slot) { return slot != nullptr; }));
}

void UndoHistory::Tell(int32_t code, int32_t a, int32_t b) const
{
    if (notify)
        notify(code, a, b);
}
