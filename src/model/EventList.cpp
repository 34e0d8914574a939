#include "model/EventList.h"
#include "base/AutoLock.h"
#include "model/EventOrderError.h"
#include "model/EventPool.h"
#include "model/TimeSignatureList.h"
#include "model/VDLFile.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {
uint32_t AddClamped(uint32_t time, int64_t delta)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(static_cast<int64_t>(time) + delta, 0, UINT32_MAX));
}

// Up to this many pending inserts are placed one by one (bisection and a block
// move each); longer runs go through one sort and merge.
constexpr size_t PlaceOneByOneLimit = 8;

// count entries of the measure index set to value by doubling memory copies:
// the index can span 65,536 measures, and a per-entry loop is what an
// instrumented (fuzzing) build spends its time on.
void FillIndex(int32_t* first, size_t count, int32_t value)
{
    if (!count)
        return;
    first[0] = value;
    for (size_t done = 1; done < count;) {
        const size_t chunk = std::min(done, count - done);
        std::memcpy(first + done, first, chunk * sizeof(int32_t));
        done += chunk;
    }
}
} // namespace

EventList::EventList(VDLFile* song, VDLTrack* track) : song(song), track(track) {}

EventList::EventList(const EventList& other) : UndoObject(other), song(other.song), track(other.track)
{
    Assign(other);
}

EventList& EventList::operator=(const EventList& other)
{
    Assign(other);
    return *this;
}

EventList::~EventList() { FreeStorage(); }

std::unique_ptr<UndoObject> EventList::Clone() const { return std::make_unique<EventList>(*this); }

void EventList::Attach(VDLFile* owner, VDLTrack* ownerTrack)
{
    song = owner;
    track = ownerTrack;
}

LockObjectBase* EventList::Lock() const { return song ? static_cast<CriticalSection*>(song) : nullptr; }

const TimeSignatureList* EventList::Conductor() const { return song ? &song->conductor : nullptr; }

int32_t EventList::MeasureIndexAt(int32_t m) const
{
    AutoLock lock(Lock());
    if (m < 0 || m >= static_cast<int32_t>(measureIndexSize))
        return -1;
    return measureIndex[static_cast<size_t>(m)];
}

void EventList::DestroyEvents(Event** slots, size_t n) noexcept
{
    constexpr size_t Run = 256;
    void* blocks[Run];
    size_t held = 0;
    // From the last slot back: events appended in a run sit in the pool in
    // address order, so they go back from the top down (see EventPool::Free).
    for (size_t i = n; i-- > 0;) {
        Event* event = slots[i];
        if (!event)
            continue;
        event->~Event();
        blocks[held++] = event;
        if (held == Run) {
            EventPool::FreeBlocks(blocks, held);
            held = 0;
        }
    }
    EventPool::FreeBlocks(blocks, held);
}

void EventList::DeletePending()
{
    DestroyEvents(pending.data(), pending.size());
    pending.clear();
    pendingEnd = nullptr;
}

void EventList::FreeStorage()
{
    DeletePending();
    DestroyEvents(items, static_cast<size_t>(count));
    std::free(items);
    items = nullptr;
    count = 0;
    capacity = 0;
    length = 0;
    measureCount = 0;
    measureIndex.reset();
    measureIndexSize = 0;
}

void EventList::Clear()
{
    AutoLock lock(Lock());
    FreeStorage();
}

void EventList::Assign(const EventList& source)
{
    if (&source == this)
        return;
    // Within one song the whole assignment runs under its lock. Across songs the
    // copies are made under the source's lock and stored under ours, one lock at
    // a time, so two songs never wait on each other.
    AutoLock sameSongLock(source.song == song ? Lock() : nullptr);
    std::vector<std::unique_ptr<Event>> copies;
    bool hasEnd = false;
    {
        AutoLock sourceLock(source.Lock());
        source.Flush();
        copies.reserve(static_cast<size_t>(source.count) + 1);
        for (int32_t i = 0; i < source.count; ++i) {
            const Event* event = source.items[i];
            if (!event)
                continue;
            copies.push_back(std::make_unique<Event>(*event));
            hasEnd = hasEnd || event->kind == EVENT_END;
        }
    }
    if (!copies.empty() && !hasEnd)
        copies.push_back(std::make_unique<Event>(EVENT_END, 0, copies.back()->time, 0, 0));
    AutoLock lock(Lock());
    Clear();
    ReserveLocked(static_cast<int32_t>(copies.size()));
    for (std::unique_ptr<Event>& event : copies)
        items[count++] = event.release();
    Normalize();
}

void EventList::Swap(EventList& detached)
{
    if (&detached == this)
        return;
    if (detached.song)
        throw std::logic_error("EventList::Swap needs a list without a song");
    AutoLock lock(Lock());
    FlushLocked();
    detached.FlushLocked();
    std::swap(count, detached.count);
    std::swap(capacity, detached.capacity);
    std::swap(items, detached.items);
    std::swap(length, detached.length);
    std::swap(measureCount, detached.measureCount);
    measureIndex.swap(detached.measureIndex);
    std::swap(measureIndexSize, detached.measureIndexSize);
}

void EventList::ReserveLocked(int32_t n)
{
    if (n <= capacity)
        return;
    if (n > INT32_MAX - SlotBlock)
        throw std::bad_alloc();
    const int32_t slots = n / SlotBlock * SlotBlock + SlotBlock;
    // realloc lets the allocator move large arrays by remapping pages instead of
    // copying. Slots from count on are never read before they are written, so
    // the new ones are left as they come: pages of a large array that are never
    // used are then never touched (no page fault, no resident memory).
    void* grown = std::realloc(items, static_cast<size_t>(slots) * sizeof(Event*));
    if (!grown)
        throw std::bad_alloc();
    items = static_cast<Event**>(grown);
    capacity = slots;
}

void EventList::Reserve(int32_t n)
{
    AutoLock lock(Lock());
    FlushLocked();
    ReserveLocked(n);
}

void EventList::GrowFor(int32_t needed)
{
    if (needed <= capacity)
        return;
    // Ask for half again as much as we have, so that appending n events moves
    // the pointers O(n) times in total; the 1024-slot rounding still applies.
    const int64_t request = std::max<int64_t>(needed, static_cast<int64_t>(capacity) * 3 / 2);
    ReserveLocked(static_cast<int32_t>(std::min<int64_t>(request, INT32_MAX - SlotBlock)));
}

Event* EventList::Append(std::unique_ptr<Event> event)
{
    if (!event)
        return nullptr;
    AutoLock lock(Lock());
    FlushLocked();
    GrowFor(count + 1);
    Event* raw = event.release();
    items[count++] = raw;
    return raw;
}

Event* EventList::AppendNewSlow(EventBatch& batch, const EventBase& base)
{
    AutoLock lock(Lock());
    FlushLocked();
    GrowFor(count + 1);
    Event* event = batch.Make(base);
    items[count++] = event;
    return event;
}

Event* EventList::PlaceAt(std::unique_ptr<Event> event, int32_t index)
{
    if (!event)
        return nullptr;
    AutoLock lock(Lock());
    FlushLocked();
    index = std::clamp(index, 0, count);
    GrowFor(count + 1);
    std::memmove(items + index + 1, items + index, static_cast<size_t>(count - index) * sizeof(Event*));
    Event* raw = event.release();
    items[index] = raw;
    ++count;
    return raw;
}

Event* EventList::Insert(std::unique_ptr<Event> event, const Position& position)
{
    if (!event)
        return nullptr;
    if (!song)
        throw std::logic_error("EventList::Insert needs a list that belongs to a song");
    AutoLock lock(Lock());
    {
        AutoLock conductorLock(song->conductor);
        event->time = song->conductor.PositionToTime(position);
    }
    const uint32_t time = event->time;
    if (pending.empty()) {
        // Where a scan from the start would meet the EVENT_END: it is the last
        // event, and the scan reaches it exactly when no ordinary event is later
        // than the new one.
        int32_t last = count - 1;
        while (last >= 0 && !items[last])
            --last;
        pendingEnd = last >= 0 && items[last]->kind == EVENT_END ? items[last] : nullptr;
        pendingHasOrdinary = false;
        pendingLatest = 0;
        for (int32_t i = pendingEnd ? last - 1 : last; i >= 0; --i) {
            if (items[i]) {
                pendingHasOrdinary = true;
                pendingLatest = items[i]->time;
                break;
            }
        }
    }
    // The EVENT_END takes the time of an event that comes after every ordinary
    // event, whether that moves it later or earlier.
    if (pendingEnd && (!pendingHasOrdinary || time >= pendingLatest))
        pendingEnd->time = time;
    if (!pendingHasOrdinary || time > pendingLatest)
        pendingLatest = time;
    pendingHasOrdinary = true;
    pending.push_back(nullptr); // may throw: the event is still owned by the caller's pointer
    Event* raw = event.release();
    pending.back() = raw;
    return raw;
}

void EventList::PlaceOrdered(Event* event)
{
    const uint32_t time = event->time;
    // The first event later than time, found by bisection (the list is in time
    // order; slots emptied since the last Normalize are stepped over).
    int32_t low = 0;
    int32_t high = count;
    int32_t later = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        int32_t probe = middle;
        while (probe < high && !items[probe])
            ++probe;
        if (probe == high) {
            high = middle;
        } else if (items[probe]->time > time) {
            later = probe;
            high = middle;
        } else {
            low = probe + 1;
        }
    }
    // The EVENT_END stays last: an event that reaches it goes in front of it.
    int32_t index = later;
    int32_t lastUsed = count - 1;
    while (lastUsed >= 0 && !items[lastUsed])
        --lastUsed;
    if (lastUsed >= 0 && items[lastUsed]->kind == EVENT_END && lastUsed <= later)
        index = lastUsed;
    GrowFor(count + 1);
    std::memmove(items + index + 1, items + index, static_cast<size_t>(count - index) * sizeof(Event*));
    items[index] = event;
    ++count;
}

void EventList::Flush() const
{
    if (pending.empty())
        return;
    AutoLock lock(Lock());
    const_cast<EventList*>(this)->FlushLocked();
}

void EventList::FlushLocked()
{
    if (pending.empty())
        return;
    const size_t added = pending.size();
    try {
        GrowFor(static_cast<int32_t>(count + static_cast<int64_t>(added)));
    } catch (...) {
        DeletePending();
        throw;
    }
    if (added <= PlaceOneByOneLimit) {
        for (Event* event : pending)
            PlaceOrdered(event);
        pending.clear();
        pendingEnd = nullptr;
        return;
    }
    // One merge from the back: an inserted event goes after every existing
    // event of equal or earlier time and before the EVENT_END; among
    // themselves inserted events keep their insertion order at equal times.
    std::stable_sort(pending.begin(), pending.end(), [](const Event* a, const Event* b) { return a->time < b->time; });
    int32_t last = count - 1;
    while (last >= 0 && !items[last])
        --last;
    const int32_t endIndex = last >= 0 && items[last]->kind == EVENT_END ? last : -1;
    int32_t read = count - 1;
    int64_t write = static_cast<int64_t>(count) + static_cast<int64_t>(added) - 1;
    int64_t next = static_cast<int64_t>(added) - 1;
    while (next >= 0) {
        if (read < 0) {
            items[write--] = pending[static_cast<size_t>(next--)];
            continue;
        }
        Event* existing = items[read];
        if (!existing || read == endIndex || pending[static_cast<size_t>(next)]->time < existing->time) {
            items[write--] = existing;
            --read;
        } else {
            items[write--] = pending[static_cast<size_t>(next--)];
        }
    }
    count += static_cast<int32_t>(added);
    pending.clear();
    pendingEnd = nullptr;
}

Event* EventList::InsertAt(std::unique_ptr<Event> event, int32_t index)
{
    if (!event)
        return nullptr;
    AutoLock lock(Lock());
    FlushLocked();
    if (count == 0)
        return Append(std::move(event));
    index = std::clamp(index, 0, count - 1);
    // The time of the event now at index (the next kept event when that slot was emptied).
    const Event* at = nullptr;
    for (int32_t i = index; i < count && !at; ++i)
        at = items[i];
    for (int32_t i = index - 1; i >= 0 && !at; --i)
        at = items[i];
    if (at)
        event->time = at->time;
    return PlaceAt(std::move(event), index);
}

void EventList::DeleteRange(int32_t first, int32_t last)
{
    AutoLock lock(Lock());
    FlushLocked();
    if (last < 0)
        last = first;
    if (first < 0 || first >= count || last < 0 || last >= count)
        return;
    if (first > last)
        std::swap(first, last);
    for (int32_t i = first; i <= last; ++i) {
        Event* event = items[i];
        if (!event)
            continue;
        if (event->kind == EVENT_END)
            break;
        delete event;
        items[i] = nullptr;
    }
}

std::unique_ptr<Event> EventList::Take(int32_t index)
{
    AutoLock lock(Lock());
    FlushLocked();
    if (index < 0 || index >= count)
        return nullptr;
    std::unique_ptr<Event> event(items[index]);
    items[index] = nullptr;
    return event;
}

void EventList::SetMeasureIndex(int32_t m, int32_t index)
{
    if (m >= static_cast<int32_t>(measureIndexSize)) {
        const size_t entries = static_cast<size_t>(m / MeasureIndexBlock * MeasureIndexBlock + MeasureIndexBlock);
        std::unique_ptr<int32_t[]> grown(new int32_t[entries]);
        if (measureIndexSize)
            std::memcpy(grown.get(), measureIndex.get(), measureIndexSize * sizeof(int32_t));
        FillIndex(grown.get() + measureIndexSize, entries - measureIndexSize, -1);
        measureIndex = std::move(grown);
        measureIndexSize = entries;
    }
    measureIndex[static_cast<size_t>(m)] = index;
}

void EventList::Normalize()
{
    AutoLock lock(Lock());
    FlushLocked();
    // Entries at and after measureCount are -1 already.
    FillIndex(measureIndex.get(), std::min(static_cast<size_t>(std::max(measureCount, 0)), measureIndexSize), -1);
    SetMeasureIndex(0, 0);
    measureCount = 1;

    std::vector<TimeSignatureList::Segment> segments;
    if (song) {
        AutoLock conductorLock(song->conductor);
        segments = song->conductor.Segments();
    }
    size_t segment = 0;
    uint32_t measureLength = segments.empty() ? 0 : segments[0].length;
    uint32_t measure = 0;
    uint64_t tickInMeasure = 0;

    // The loop works on locals: stores into the events (tick is an int32_t)
    // would otherwise make the compiler reload the list's own fields after
    // each one.
    Event** const slots = items;
    const int32_t slotCount = count;
    uint32_t previousTime = 0;
    int32_t firstOutOfOrder = -1;
    int32_t kept = 0;
    int32_t measures = 1;
    const bool positions = song != nullptr;
    for (int32_t i = 0; i < slotCount; ++i) {
        Event* event = slots[i];
        if (!event) [[unlikely]]
            continue;
        uint32_t time = event->time;
        if (time < previousTime) [[unlikely]] {
            // Repair and keep going, so the list is whole when the error is raised.
            time = previousTime;
            event->time = time;
            if (firstOutOfOrder < 0)
                firstOutOfOrder = kept;
        }
        if (positions) {
            tickInMeasure += time - previousTime;
            // Measures are 16-bit: the last one keeps whatever lies beyond it.
            if (tickInMeasure >= measureLength) [[unlikely]] {
                while (tickInMeasure >= measureLength && measure < TimeSignatureList::LastMeasure) {
                    // The empty measures up to the next segment (or the last
                    // measure) in one step: a far event must not cost a pass
                    // per measure.
                    const uint32_t limit = segment + 1 < segments.size() ? segments[segment + 1].firstMeasure
                                                                         : TimeSignatureList::LastMeasure;
                    const uint32_t room = limit > measure ? limit - measure : 1;
                    const uint32_t step = measureLength
                        ? static_cast<uint32_t>(std::min<uint64_t>(tickInMeasure / measureLength, room))
                        : room;
                    tickInMeasure -= static_cast<uint64_t>(step) * measureLength;
                    SetMeasureIndex(static_cast<int32_t>(measure + step), kept);
                    FillIndex(measureIndex.get() + measure + 1, step - 1, kept);
                    measure += step;
                    measures += static_cast<int32_t>(step);
                    if (segment + 1 < segments.size() && segments[segment + 1].firstMeasure == measure)
                        measureLength = segments[++segment].length;
                }
            }
            event->measure = static_cast<uint16_t>(measure);
            event->tick = static_cast<int32_t>(std::min<uint64_t>(tickInMeasure, INT32_MAX));
        }
        previousTime = time;
        slots[kept++] = event;
    }
    measureCount = measures;
    for (int32_t i = kept; i < count; ++i)
        items[i] = nullptr;
    count = kept;
    length = previousTime;
    if (firstOutOfOrder >= 0)
        throw EventOrderError(firstOutOfOrder);
}

Event* EventList::Get(int32_t index) const
{
    AutoLock lock(Lock());
    Flush();
    if (index < 0 || index >= count)
        return nullptr;
    return items[index];
}

int32_t EventList::IndexOf(const Event* event) const
{
    AutoLock lock(Lock());
    Flush();
    if (!event)
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] == event)
            return i;
    }
    return -1;
}

int32_t EventList::FirstIndexOfMeasure(int32_t m) const
{
    AutoLock lock(Lock());
    Flush();
    if (m < 0 || !measureIndexSize || m >= measureCount)
        return -1;
    for (int32_t k = m; k < measureCount && k < static_cast<int32_t>(measureIndexSize); ++k) {
        if (measureIndex[static_cast<size_t>(k)] >= 0)
            return measureIndex[static_cast<size_t>(k)];
    }
    return -1;
}

namespace {
// The first of items[0..count) for which earlier is false; null slots count as not earlier.
template <typename Earlier>
int32_t FirstNotEarlier(Event* const* items, int32_t count, Earlier earlier)
{
    int32_t low = 0;
    int32_t high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const Event* event = items[middle];
        if (event && earlier(*event))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}
} // namespace

int32_t EventList::FirstIndexAtOrAfter(int64_t time) const
{
    AutoLock lock(Lock());
    Flush();
    return FirstNotEarlier(
        items, count, [time](const Event& event) { return static_cast<int64_t>(event.time) < time; });
}

int32_t EventList::FirstIndexAtOrAfter(const Position& position) const
{
    AutoLock lock(Lock());
    Flush();
    return FirstNotEarlier(items, count, [&position](const Event& event) { return event.GetPosition() < position; });
}

void EventList::Move(int32_t index, const Position& position)
{
    if (!song)
        throw std::logic_error("EventList::Move needs a list that belongs to a song");
    AutoLock lock(Lock());
    Event* event = Get(index);
    if (!event)
        return;
    if (event->kind == EVENT_END) {
        const Event* before = nullptr;
        for (int32_t i = index - 1; i >= 0 && !before; --i)
            before = items[i];
        if (before && position < before->GetPosition())
            return;
    }
    std::unique_ptr<Event> taken = Take(index);
    Normalize();
    Insert(std::move(taken), position);
    Normalize();
}

void EventList::ShiftFrom(int32_t index, int32_t delta)
{
    AutoLock lock(Lock());
    FlushLocked();
    for (int32_t i = std::max(index, 0); i < count; ++i) {
        if (items[i])
            items[i]->time = AddClamped(items[i]->time, delta);
    }
    Normalize();
}

void EventList::SetStep(int32_t index, int32_t step)
{
    AutoLock lock(Lock());
    FlushLocked();
    if (index < 0 || index >= count || !items[index])
        return;
    int32_t next = index + 1;
    while (next < count && !items[next])
        ++next;
    if (next >= count)
        return; // the last event has no step to change
    const int64_t oldStep = static_cast<int64_t>(items[next]->time) - items[index]->time;
    const int64_t delta = step - oldStep;
    for (int32_t i = next; i < count; ++i) {
        if (items[i])
            items[i]->time = AddClamped(items[i]->time, delta);
    }
}
