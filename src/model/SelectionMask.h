#pragma once
#include "model/Position.h"
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class Event;
class EventList;

// One 32-bit flag per event of a track, in list order (nonzero = selected).
// Its size is the track's event count when the selection was made; an index
// at or beyond it counts as not selected, so a mask can never reach events it
// was not made for.
using SelectionMask = std::vector<uint32_t>;

// Add: every event that matches is set, the others keep their flag.
// Narrow: only events already set are examined; those that do not match are cleared.
enum class MaskMode { Add, Narrow };

// A null mask means "every event".
inline bool IsSelected(const SelectionMask* mask, int32_t index)
{
    if (!mask)
        return true;
    return index >= 0 && static_cast<size_t>(index) < mask->size() && (*mask)[static_cast<size_t>(index)] != 0;
}

// Apply matches to the events of list that the mask covers, in the given mode.
void MarkEvents(
    SelectionMask& mask, const EventList& list, MaskMode mode, const std::function<bool(const Event&)>& matches);

// The events whose cached position p has from <= p < to.
void SelectPositionRange(
    SelectionMask& mask, const EventList& list, const Position& from, const Position& to, MaskMode mode);

// Notes whose number lies in lowest .. highest; -1 leaves that side open.
void SelectNoteRange(SelectionMask& mask, const EventList& list, int32_t lowest, int32_t highest, MaskMode mode);

// True when any flag is set.
bool AnySelected(const SelectionMask& mask);
