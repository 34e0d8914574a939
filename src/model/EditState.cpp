/*
 * Keeps the selection, edit cursor and clipboard that the views and edit commands share, and
 * passes notifications to one callback. A selection's flags match a track's events by index, so
 * they are built under that list's lock and hold only until the list changes.
 */
#include "model/EditState.h"
#include "base/AutoLock.h"
#include "model/AllTracks.h"
#include "model/VDLFile.h"
#include <algorithm>

EditState::EditState(VDLFile& song) : song(song) {}

EditState::~EditState() = default;

void EditState::Tell(int32_t code, int32_t a, int32_t b) const
{
    if (notify)
        notify(code, a, b);
}

bool EditState::SelectRange(int32_t track, const Position& from, const Position& to)
{
    // -1 is allowed and means all tracks; any other number outside the slots drops the old
    // selection.
    if (track >= VDLFile::SlotCount || track < -1) {
        ClearSelection();
        return false;
    }
    selection.active = true;
    selection.track = track;
    selection.from = from;
    selection.to = to;
    selection.mask.clear();
    // The selection is active although false is returned: no flags exist for a range over all
    // tracks.
    if (track < 0)
        return false;
    const EventList& events = song.Events(track);
    AutoLock lock(events.Lock());
    selection.mask.assign(static_cast<size_t>(events.Count()), 0);
    SelectPositionRange(selection.mask, events, from, to, MaskMode::Add);
    return AnySelected(selection.mask);
}

bool EditState::SelectIndexRange(int32_t track, int32_t first, int32_t last)
{
    if (track < 0 || track >= VDLFile::SlotCount) {
        ClearSelection();
        return false;
    }
    const EventList& events = song.Events(track);
    AutoLock lock(events.Lock());
    const int32_t count = events.Count();
    selection.active = true;
    selection.track = track;
    selection.mask.assign(static_cast<size_t>(std::max(count, 0)), 0);
    if (first > last)
        std::swap(first, last);
    if (count < 2) {
        // Only the EVENT_END (or nothing): an empty range at its position.
        const Event* end = events.Get(0);
        selection.from = end ? end->GetPosition() : Position();
        selection.to = selection.from;
        return false;
    }
    first = std::clamp(first, 0, count - 2);
    // The limit keeps last + 1 inside the list, as the next event's position becomes the exclusive
    // end. With 5 events last is at most 3, and event 4, the end mark, bounds the range.
    last = std::clamp(last, 0, count - 2);
    selection.from = events.Get(first)->GetPosition();
    selection.to = events.Get(last + 1)->GetPosition();
    std::fill(selection.mask.begin() + first, selection.mask.begin() + last + 1, 1u);
    return true;
}

void EditState::ClearSelection()
{
    selection.mask.clear();
    // clear alone keeps the memory, which can be large for a long track.
    selection.mask.shrink_to_fit();
    selection.track = -1;
    selection.active = false;
}

bool EditState::DropTrackSelection()
{
    if (!selection.active || selection.track < 0)
        return false;
    ClearSelection();
    return true;
}

void EditState::SetEditCursor(const Position& position, bool playing)
{
    editCursor = position;
    if (!playing)
        Tell(CursorMoved, position.measure, position.tick);
}

const EventList* EditState::ClipboardList() const
{
    // The type number is checked first because static_cast itself checks nothing.
    if (!clipboard || clipboard->TypeId() != UndoTypeId::EventList)
        return nullptr;
    return static_cast<const EventList*>(clipboard.get());
}

const AllTracks* EditState::ClipboardAllTracks() const
{
    if (!clipboard || clipboard->TypeId() != UndoTypeId::AllTracks)
        return nullptr;
    return static_cast<const AllTracks*>(clipboard.get());
}

// Frees the old clip, so pointers obtained earlier from ClipboardList or ClipboardAllTracks become
// invalid.
void EditState::SetClipboard(std::unique_ptr<UndoObject> clip) { clipboard = std::move(clip); }
