#pragma once
#include "model/EventList.h"
#include "model/Position.h"
#include "model/SelectionMask.h"
#include <cstdint>
#include <memory>
#include <vector>

// Range operations of the edit commands on one event list. Each holds the
// song's lock for its duration and ends with Normalize. Those that turn
// positions into ticks need a list that belongs to a song (std::logic_error
// otherwise). A null mask means every event.

// The absolute tick of a position through the list's conductor.
uint32_t TimeOfPosition(const EventList& list, const Position& position);

// Clear clip; copy every event with time(from) <= time <= time(to) that the
// mask selects, except the EVENT_END, with times relative to from; end the
// clip with an EVENT_END at time(to) - time(from).
void CopyRange(
    const EventList& list, const SelectionMask* mask, EventList& clip, const Position& from, const Position& to);
// Delete every selected event with time(from) <= time <= time(to) except the EVENT_END.
void EraseRange(EventList& list, const SelectionMask* mask, const Position& from, const Position& to);
// Delete every event with time(from) <= time < time(to) except the EVENT_END and
// move every later event, the EVENT_END included, back by the range length.
void DeleteShift(EventList& list, const Position& from, const Position& to);
// Move every event at or after time(position), the EVENT_END included, later by ticks (nothing for ticks <= 0).
void InsertBlank(EventList& list, const Position& position, int64_t ticks);
// Mix copies of the clip's events (times + time(position); 0 for a list
// without a song) into the list; existing events come first at equal times.
// The EVENT_END stays last and ends no earlier than the clip's end.
void MergeClip(EventList& list, const EventList& clip, const Position& position);
// Clear clip; copy every event whose cached position p has from <= p < to,
// stopping at the EVENT_END, with times relative to from; then an EVENT_END at
// time(to) - time(from).
void CopyPositionRange(const EventList& list, EventList& clip, const Position& from, const Position& to);
// Delete every event whose cached position p has from <= p < to; the EVENT_END stays.
void ErasePositionRange(EventList& list, const Position& from, const Position& to);
// Insert copies of the clip's events (without its EVENT_END) before index at
// the time of the event before index (of event 0 for index 0); the events
// from index on move later by the clip's length.
void PasteAtIndex(EventList& list, const EventList& clip, int32_t index);

// Take every event out of the list (which is left empty) and hand them over in order.
std::vector<std::unique_ptr<Event>> TakeAllEvents(EventList& list);
// Take the last of events out when it is the EVENT_END (null otherwise).
std::unique_ptr<Event> TakeEnd(std::vector<std::unique_ptr<Event>>& events);
// Append events (in order) to the list and normalize.
void AppendAllEvents(EventList& list, std::vector<std::unique_ptr<Event>>& events);
