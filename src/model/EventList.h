#pragma once
#include "model/Event.h"
#include "model/Position.h"
#include "model/UndoObject.h"
#include <cstdint>
#include <memory>
#include <vector>

class VDLFile;
class VDLTrack;
class LockObjectBase;
class TimeSignatureList;

// The ordered, owning event container of a track, a clip or a plug-in result.
// A track list always ends with exactly one EVENT_END; every change ends with
// Normalize. When the list belongs to a song, every operation holds the song's
// (re-entrant) lock for its duration; lists without a song are not locked.
class EventList : public UndoObject {
public:
    static constexpr int32_t SlotBlock = 1024;        // item array growth unit
    static constexpr int32_t MeasureIndexBlock = 256; // measure index growth unit

    explicit EventList(VDLFile* song = nullptr, VDLTrack* track = nullptr);
    // Copy construction is Clear plus Assign; the copy keeps the source's song and track.
    EventList(const EventList& other);
    EventList& operator=(const EventList& other); // Assign
    ~EventList() override;

    std::unique_ptr<UndoObject> Clone() const override;
    int32_t TypeId() const override { return UndoTypeId::EventList; }
    std::unique_ptr<EventList> Copy() const { return std::make_unique<EventList>(*this); }

    // Back references, fixed for the list's life (set once by the song that owns the list).
    VDLFile* Song() const { return song; }
    VDLTrack* Track() const { return track; }
    void Attach(VDLFile* owner, VDLTrack* ownerTrack);
    // The song's lock, or null for a list without a song.
    LockObjectBase* Lock() const;

    int32_t Count() const
    {
        if (!pending.empty())
            Flush();
        return count;
    }
    int32_t Capacity() const
    {
        if (!pending.empty())
            Flush();
        return capacity;
    }
    // Time of the last event as of the last Normalize (a clip's length in ticks).
    uint32_t Length() const { return length; }
    int32_t MeasureCount() const { return measureCount; }
    int32_t MeasureIndexCapacity() const { return static_cast<int32_t>(measureIndexSize); }
    // Entry m of the measure index (-1 for an unused or out-of-range entry).
    int32_t MeasureIndexAt(int32_t m) const;

    // Destroy every event, free the item array and the measure index.
    void Clear();
    // Clear, then copies of source's events; an EVENT_END is added at the last
    // event's time when the source has events but none is EVENT_END; then Normalize.
    void Assign(const EventList& source);
    // Exchange the events (and the derived counts) with a list that has no song;
    // the back references stay. Holds only this list's lock. std::logic_error
    // when the other list belongs to a song. Normalize afterwards to refresh
    // positions for this list's conductor.
    void Swap(EventList& detached);
    // Append at the end without looking at the time (bulk loading; Normalize after).
    Event* Append(std::unique_ptr<Event> event);
    Event* Append(const Event& event) { return Append(event.Copy()); }
    // Append a new event made from batch (the same as Append of a new Event
    // with these fields). A list without a song and with room appends inline:
    // no lock, no check of pending inserts.
    Event* AppendNew(EventBatch& batch, uint8_t kind, uint8_t number, uint32_t time, uint16_t gate, uint16_t value)
    {
        if (!song && count < capacity && pending.empty()) [[likely]] {
            Event* event = batch.Make(kind, number, time, gate, value);
            items[count++] = event;
            return event;
        }
        return AppendNewSlow(batch, EventBase(kind, number, time, gate, value));
    }
    Event* AppendNew(EventBatch& batch, const EventBase& base)
    {
        return AppendNew(batch, base.kind, base.number, base.time, base.gate, base.value);
    }
    // Ordered insert: the time comes from position through the conductor; the
    // event goes after all events of equal time. Requires a song (std::logic_error
    // otherwise). The caller normalizes.
    // Runs of inserts are placed in one merge when the list is next used, so n
    // inserts into a long list cost O(list + n log n) rather than O(list * n);
    // every observer sees exactly the order one-by-one insertion gives.
    Event* Insert(std::unique_ptr<Event> event, const Position& position);
    // Insert before the event now at index and give the new event that event's time.
    Event* InsertAt(std::unique_ptr<Event> event, int32_t index);
    // Put an event into the slot before index keeping its time (index clamped to
    // 0..count). For operations that build lists in order; the caller normalizes.
    Event* PlaceAt(std::unique_ptr<Event> event, int32_t index);
    // Delete first..last (last < 0: first alone); nothing when either is out of
    // range. Never deletes the EVENT_END. Slots stay null until Normalize.
    void DeleteRange(int32_t first, int32_t last = -1);
    // Take an event out of its slot (null until Normalize); null for a bad index.
    std::unique_ptr<Event> Take(int32_t index);
    // Compact, check the order, recompute cached positions, the measure index
    // and the length. Throws EventOrderError (after repairing the list) when an
    // event was earlier than the one before it.
    void Normalize();

    // The event at index, or null outside 0..count-1 (or for a slot emptied since the last Normalize).
    Event* Get(int32_t index) const;
    // Get without taking the lock, for loops whose caller already holds the
    // song's lock (the playback timer, painting, list operations).
    Event* At(int32_t index) const
    {
        if (!pending.empty())
            Flush();
        return index >= 0 && index < count ? items[index] : nullptr;
    }
    int32_t IndexOf(const Event* event) const;
    // Index of the first event at or after the start of measure m, or -1.
    int32_t FirstIndexOfMeasure(int32_t m) const;
    // Index of the first event whose time is at least time, or Count() when
    // there is none: of several events at that time, the first. A time below 0
    // gives 0. A bisection, so the list must be in time order (as Normalize
    // leaves it); a slot emptied since the last Normalize counts as not earlier.
    int32_t FirstIndexAtOrAfter(int64_t time) const;
    // The same by the cached positions (measure, then tick) of the events.
    int32_t FirstIndexAtOrAfter(const Position& position) const;
    // Reposition one event (see Move's rules for the EVENT_END); normalizes twice.
    void Move(int32_t index, const Position& position);
    // Add delta to the time of every event from index on, then Normalize.
    void ShiftFrom(int32_t index, int32_t delta);
    // Make the distance to the next event equal step by moving all later events.
    // The caller normalizes.
    void SetStep(int32_t index, int32_t step);
    // Room for at least n pointers: floor(n / 1024) * 1024 + 1024 slots when the
    // capacity is below n.
    void Reserve(int32_t n);

    // Place pending inserts now (every other operation does this first).
    void Flush() const;

private:
    Event* AppendNewSlow(EventBatch& batch, const EventBase& base);
    // Destroy the events of slots[0..n) (null slots are skipped) and give their
    // blocks back to the pool in one go; the slots are left dangling.
    static void DestroyEvents(Event** slots, size_t n) noexcept;
    void FlushLocked();
    void PlaceOrdered(Event* event);
    void DeletePending();
    void ReserveLocked(int32_t n);
    void GrowFor(int32_t needed);
    void FreeStorage();
    void SetMeasureIndex(int32_t m, int32_t index);
    const TimeSignatureList* Conductor() const;

    VDLFile* song = nullptr;
    VDLTrack* track = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    // Owned events in slots 0..count-1; a slot may be null between a delete and
    // Normalize. Slots count..capacity-1 hold no value and are never read.
    Event** items = nullptr;
    uint32_t length = 0;
    int32_t measureCount = 0;
    // The measure index and its capacity (a plain array: growing it costs one
    // copy and one fill, no element-by-element initialisation).
    std::unique_ptr<int32_t[]> measureIndex;
    size_t measureIndexSize = 0;
    // Inserted events not yet placed into items, in insertion order (owned).
    std::vector<Event*> pending;
    Event* pendingEnd = nullptr; // the EVENT_END that pending inserts move, or null
    uint32_t pendingLatest = 0;  // latest time of an ordinary event, pending ones included
    bool pendingHasOrdinary = false;
};
