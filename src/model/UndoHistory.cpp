#include "model/UndoHistory.h"
#include "base/AutoLock.h"
#include "model/UndoEventDelete.h"
#include "model/VDLFile.h"
#include <algorithm>

UndoHistory::UndoHistory(VDLFile& song) : song(song) {}

void UndoHistory::ReadyUndo(std::string name, std::unique_ptr<UndoObject> object, int32_t track, int32_t index)
{
    pending = std::make_unique<UndoBuffer>(std::move(name), std::move(object), track, index);
}

void UndoHistory::AddUndoBuffer()
{
    if (!pending)
        return;
    std::move_backward(slots.begin(), slots.end() - 1, slots.end()); // the record in slot 127 is freed
    slots[0] = std::move(pending);
}

void UndoHistory::Undo()
{
    if (!slots[0])
        return;
    std::unique_ptr<UndoBuffer> record = std::move(slots[0]);
    std::move(slots.begin() + 1, slots.end(), slots.begin());
    slots[SlotCount - 1].reset();
    Restore(*record);
}

void UndoHistory::Clear()
{
    for (std::unique_ptr<UndoBuffer>& slot : slots)
        slot.reset();
    pending.reset();
}

const UndoBuffer* UndoHistory::Slot(int32_t i) const
{
    if (i < 0 || i >= SlotCount)
        return nullptr;
    return slots[static_cast<size_t>(i)].get();
}

int32_t UndoHistory::Depth() const
{
    return static_cast<int32_t>(
        std::count_if(slots.begin(), slots.end(), [](const auto& slot) { return slot != nullptr; }));
}

void UndoHistory::Tell(int32_t code, int32_t a, int32_t b) const
{
    if (notify)
        notify(code, a, b);
}

namespace {
// Cached positions follow the conductor, so a restored conductor needs every
// track in use normalized again.
void NormalizeTracksInUse(VDLFile& song)
{
    const int32_t used = std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
    for (int32_t i = 0; i < used; ++i)
        song.Events(i).Normalize();
}
} // namespace

void UndoHistory::Restore(const UndoBuffer& record)
{
    if (!record.object)
        return;
    const bool trackValid = record.track >= 0 && record.track < VDLFile::SlotCount;
    switch (record.object->TypeId()) {
    case UndoTypeId::EventList: {
        if (!trackValid)
            return;
        const auto& snapshot = static_cast<const EventList&>(*record.object);
        EventList& events = song.Events(record.track);
        events.Assign(snapshot);
        events.Normalize();
        Tell(4, record.track, -1);
        break;
    }
    case UndoTypeId::TimeSignatureList: {
        {
            AutoLock lock(song);
            song.conductor.Assign(static_cast<const TimeSignatureList&>(*record.object));
            NormalizeTracksInUse(song);
        }
        Tell(3, -1, 0);
        break;
    }
    case UndoTypeId::VDLFile: {
        {
            AutoLock lock(song);
            song.RestoreFrom(static_cast<const VDLFile&>(*record.object));
            // The tracks were copied before the conductor: renumber their positions.
            for (int32_t i = 0; i < VDLFile::SlotCount; ++i)
                song.Events(i).Normalize();
        }
        Tell(1, 0, 0);
        break;
    }
    case UndoTypeId::UndoEventDelete: {
        if (!trackValid)
            return;
        const auto& inserted = static_cast<const UndoEventDelete&>(*record.object);
        EventList& events = song.Events(record.track);
        events.DeleteRange(inserted.first, inserted.last);
        events.Normalize();
        Tell(4, record.track, -1);
        break;
    }
    default:
        break; // no other snapshot kind is ever recorded
    }
}
