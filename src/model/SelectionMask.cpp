/*
 * Sets or clears selection flags by testing a track's events against a predicate. The range
 * functions supply only the predicate; MarkEvents does the locking, the walk and the mode handling
 * for both.
 */
#include "model/SelectionMask.h"
#include "base/AutoLock.h"
#include "model/EventList.h"
#include "model/Position.h"
#include <algorithm>

void MarkEvents(
    SelectionMask& mask, const EventList& list, MaskMode mode, const std::function<bool(const Event&)>& matches)
{
    // The lock is held for the whole walk, so matches runs under it for every event tested.
    AutoLock lock(list.Lock());
    // The list may have grown or shrunk since the mask was made; only indices present in both are
    // visited.
    const int32_t covered = std::min<int32_t>(list.Count(), static_cast<int32_t>(mask.size()));
    for (int32_t i = 0; i < covered; ++i) {
        const Event* event = list.Get(i);
        uint32_t& flag = mask[static_cast<size_t>(i)];
        if (!event)
            continue;
        if (mode == MaskMode::Add) {
            if (matches(*event))
                flag = 1;
        } else if (flag != 0 && !matches(*event)) {
            flag = 0;
        }
    }
}

void SelectPositionRange(
    SelectionMask& mask, const EventList& list, const Position& from, const Position& to, MaskMode mode)
{
    MarkEvents(mask, list, mode, [&](const Event& event) {
        const Position p = event.GetPosition();
        return from <= p && p < to;
    });
}

void SelectNoteRange(SelectionMask& mask, const EventList& list, int32_t lowest, int32_t highest, MaskMode mode)
{
    MarkEvents(mask, list, mode, [&](const Event& event) {
        // In Narrow mode this false clears the flags of selected events that are not notes.
        if (!IsNoteKind(event.kind))
            return false;
        return (lowest < 0 || event.kind >= lowest) && (highest < 0 || event.kind <= highest);
    });
}

bool AnySelected(const SelectionMask& mask)
{
    return std::any_of(mask.begin(), mask.end(), [](uint32_t flag) { return flag != 0; });
}
