/*
 * Cuts, copies, moves and inserts events of one list, addressed by tick range, by cached position
 * or by index. Copying and deleting walk forward from the first event at or after the start and
 * stop once past the end, so they rely on the list being in order. MergeClip and PasteAtIndex
 * instead empty the list into a vector, build the new order in a second one and append that back.
 * The EVENT_END gets its own handling throughout, because ordinary events must stay in front of
 * it.
 */
#include "model/ListOperations.h"
#include "base/AutoLock.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {
// Sums in 64 bits so that the result saturates instead of wrapping: 10 with a delta of -20 gives
// 0, and 4294967290 with a delta of 10 gives 4294967295.
uint32_t AddClamped(uint32_t time, int64_t delta)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(static_cast<int64_t>(time) + delta, 0, UINT32_MAX));
}

// A reversed range gives a negative time, which becomes an EVENT_END at tick 0.
std::unique_ptr<Event> EndEvent(int64_t time)
{
    return std::make_unique<Event>(EVENT_END, 0, static_cast<uint32_t>(std::clamp<int64_t>(time, 0, UINT32_MAX)), 0, 0);
}
} // namespace

uint32_t TimeOfPosition(const EventList& list, const Position& position)
{
    VDLFile* song = list.Song();
    if (!song)
        throw std::logic_error("a range operation needs an event list that belongs to a song");
    AutoLock lock(song->conductor);
    return song->conductor.PositionToTime(position);
}

// Take only empties a slot, so the indexes stay valid during the loop; slots that were already
// empty are passed over.
std::vector<std::unique_ptr<Event>> TakeAllEvents(EventList& list)
{
    AutoLock lock(list.Lock());
    std::vector<std::unique_ptr<Event>> events;
    events.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (std::unique_ptr<Event> event = list.Take(i))
            events.push_back(std::move(event));
    }
    list.Normalize(); // compacts the emptied slots away
    return events;
}

// Looks at the last element only; an EVENT_END anywhere else stays where it is.
std::unique_ptr<Event> TakeEnd(std::vector<std::unique_ptr<Event>>& events)
{
    if (events.empty() || events.back()->kind != EVENT_END)
        return nullptr;
    std::unique_ptr<Event> end = std::move(events.back());
    events.pop_back();
    return end;
}

void AppendAllEvents(EventList& list, std::vector<std::unique_ptr<Event>>& events)
{
    AutoLock lock(list.Lock());
    list.Reserve(list.Count() + static_cast<int32_t>(events.size()));
    for (std::unique_ptr<Event>& event : events)
        list.Append(std::move(event));
    // Only null pointers are left after the moves, so the caller gets an empty vector back.
    events.clear();
    list.Normalize();
}

void CopyRange(
    const EventList& list, const SelectionMask* mask, EventList& clip, const Position& from, const Position& to)
{
    AutoLock lock(list.Lock());
    const uint32_t start = TimeOfPosition(list, from);
    const uint32_t end = TimeOfPosition(list, to);
    clip.Clear();
    for (int32_t i = list.FirstIndexAtOrAfter(start); i < list.Count(); ++i) {
        const Event* event = list.Get(i);
        if (event->time > end)
            break;
        // The mask is asked by the index in list, not by the place in clip.
        if (event->kind == EVENT_END || !IsSelected(mask, i))
            continue;
        std::unique_ptr<Event> copy = event->Copy();
        // Cannot wrap, since the walk began at or after start. With a range of 480 to 960, an
        // event at 960 is still copied and lands at 480, level with the clip's EVENT_END.
        copy->time -= start;
        clip.Append(std::move(copy));
    }
    clip.Append(EndEvent(static_cast<int64_t>(end) - start));
    clip.Normalize();
}

void EraseRange(EventList& list, const SelectionMask* mask, const Position& from, const Position& to)
{
    AutoLock lock(list.Lock());
    const uint32_t start = TimeOfPosition(list, from);
    const uint32_t end = TimeOfPosition(list, to);
    // The loop needs DeleteRange to leave later indexes unchanged until Normalize: count is read
    // once, i advances after a deletion and the mask refers to the original indexes.
    const int32_t count = list.Count();
    for (int32_t i = list.FirstIndexAtOrAfter(start); i < count; ++i) {
        const Event* event = list.Get(i);
        if (!event)
            continue;
        if (event->time > end)
            break;
        if (event->kind != EVENT_END && IsSelected(mask, i))
            list.DeleteRange(i, i);
    }
    list.Normalize();
}

void DeleteShift(EventList& list, const Position& from, const Position& to)
{
    AutoLock lock(list.Lock());
    const uint32_t start = TimeOfPosition(list, from);
    const uint32_t end = TimeOfPosition(list, to);
    if (end <= start)
        return; // an empty range removes and moves nothing
    // With a range of 480 to 960 the shift is 480: an event at 700 goes, one at 960 moves to 480
    // and one at 1200 to 720. An EVENT_END inside the range keeps its time.
    const uint32_t shift = end - start;
    const int32_t count = list.Count();
    for (int32_t i = list.FirstIndexAtOrAfter(start); i < count; ++i) {
        Event* event = list.Get(i);
        if (event->time >= end)
            event->time -= shift;
        else if (event->kind != EVENT_END)
            list.DeleteRange(i, i);
    }
    list.Normalize();
}

void InsertBlank(EventList& list, const Position& position, int64_t ticks)
{
    AutoLock lock(list.Lock());
    if (ticks <= 0)
        return;
    const uint32_t start = TimeOfPosition(list, position);
    for (int32_t i = list.FirstIndexAtOrAfter(start); i < list.Count(); ++i) {
        Event* event = list.Get(i);
        event->time = AddClamped(event->time, ticks);
    }
    list.Normalize();
}

void MergeClip(EventList& list, const EventList& clip, const Position& position)
{
    // Merging empties list first, which would empty the clip too if they were the same object, so
    // a copy serves as the source.
    if (&clip == &list) {
        const EventList snapshot(clip);
        MergeClip(list, snapshot, position);
        return;
    }
    AutoLock lock(list.Lock());
    AutoLock clipLock(clip.Lock());
    // Worked out while the list still holds its events.
    const int64_t base = list.Song() ? TimeOfPosition(list, position) : 0;

    std::vector<std::unique_ptr<Event>> existing = TakeAllEvents(list);
    // Set aside so that clip events later than the old end can still be placed before it.
    std::unique_ptr<Event> end = TakeEnd(existing);

    std::vector<std::unique_ptr<Event>> merged;
    merged.reserve(existing.size() + static_cast<size_t>(clip.Count()) + 1);
    size_t next = 0;
    for (int32_t j = 0; j < clip.Count(); ++j) {
        const Event* source = clip.Get(j);
        if (!source)
            continue;
        if (source->kind == EVENT_END)
            break; // the rest of the existing events follow
        // With base 480, clip events at 0 and 480 merge into existing ones at 0, 480 and 960 as 0,
        // 480 existing, 480 clip, 960 existing, 960 clip.
        const uint32_t time = AddClamped(source->time, base);
        // Existing events go first unless the clip event is earlier.
        while (next < existing.size() && existing[next]->time <= time)
            merged.push_back(std::move(existing[next++]));
        std::unique_ptr<Event> copy = source->Copy();
        copy->time = time;
        merged.push_back(std::move(copy));
    }
    while (next < existing.size())
        merged.push_back(std::move(existing[next++]));
    if (end) {
        // An old end at 1920 moves to 2400 for a clip of length 960 merged at 1440. A list that
        // had no EVENT_END gets none here.
        end->time = std::max(end->time, AddClamped(clip.Length(), base));
        merged.push_back(std::move(end));
    }
    AppendAllEvents(list, merged);
}

void CopyPositionRange(const EventList& list, EventList& clip, const Position& from, const Position& to)
{
    AutoLock lock(list.Lock());
    const uint32_t start = TimeOfPosition(list, from);
    const uint32_t end = TimeOfPosition(list, to);
    clip.Clear();
    for (int32_t i = list.FirstIndexAtOrAfter(from); i < list.Count(); ++i) {
        const Event* event = list.Get(i);
        if (event->kind == EVENT_END || !(event->GetPosition() < to))
            break;
        std::unique_ptr<Event> copy = event->Copy();
        // Events are chosen by cached position but start comes from the conductor, so a tick below
        // start is possible; it becomes 0 rather than wrapping.
        copy->time = event->time >= start ? event->time - start : 0;
        clip.Append(std::move(copy));
    }
    clip.Append(EndEvent(static_cast<int64_t>(end) - start));
    clip.Normalize();
}

void ErasePositionRange(EventList& list, const Position& from, const Position& to)
{
    AutoLock lock(list.Lock());
    // Checked before anything is deleted, although no tick is needed here.
    if (!list.Song())
        throw std::logic_error("a range operation needs an event list that belongs to a song");
    const int32_t count = list.Count();
    for (int32_t i = list.FirstIndexAtOrAfter(from); i < count; ++i) {
        const Event* event = list.Get(i);
        if (!event)
            continue;
        if (!(event->GetPosition() < to))
            break;
        if (event->kind != EVENT_END)
            list.DeleteRange(i, i);
    }
    list.Normalize();
}

void PasteAtIndex(EventList& list, const EventList& clip, int32_t index)
{
    if (&clip == &list) {
        const EventList snapshot(clip);
        PasteAtIndex(list, snapshot, index);
        return;
    }
    AutoLock lock(list.Lock());
    AutoLock clipLock(clip.Lock());
    std::vector<std::unique_ptr<Event>> existing = TakeAllEvents(list);
    const int32_t count = static_cast<int32_t>(existing.size());
    // Nothing may go behind the EVENT_END.
    const int32_t lastSlot = count > 0 && existing.back()->kind == EVENT_END ? count - 1 : count;
    index = std::clamp(index, 0, lastSlot);
    // Read before the events are moved out below, which leaves null pointers behind. For events at
    // 0, 480, 960 and an EVENT_END at 1920, index 2 gives base 480; a clip of length 480 with
    // events at 0 and 240 lands at 480 and 720, and the last two move to 1440 and 2400.
    const int64_t base = count == 0 ? 0 : existing[static_cast<size_t>(index == 0 ? 0 : index - 1)]->time;
    const int64_t shift = clip.Length();

    std::vector<std::unique_ptr<Event>> result;
    result.reserve(existing.size() + static_cast<size_t>(clip.Count()));
    for (int32_t i = 0; i < index; ++i)
        result.push_back(std::move(existing[static_cast<size_t>(i)]));
    for (int32_t j = 0; j < clip.Count(); ++j) {
        const Event* source = clip.Get(j);
        if (!source)
            continue;
        if (source->kind == EVENT_END)
            break;
        std::unique_ptr<Event> copy = source->Copy();
        copy->time = AddClamped(source->time, base);
        result.push_back(std::move(copy));
    }
    for (int32_t i = index; i < count; ++i) {
        std::unique_ptr<Event>& event = existing[static_cast<size_t>(i)];
        event->time = AddClamped(event->time, shift);
        result.push_back(std::move(event));
    }
    AppendAllEvents(list, result);
}
