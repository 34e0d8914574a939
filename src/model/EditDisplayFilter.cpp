/*
 * Decides event by event whether the track window shows it, and applies the same test to a
 * selection mask.
 */
#include "model/EditDisplayFilter.h"
#include "model/EventList.h"

bool EditDisplayFilter::Shows(const Event& event) const
{
    if (allEvents)
        return true;
    const uint8_t kind = event.kind;
    // A note's kind is its number, so it indexes the 128 note bits directly.
    if (IsNoteKind(kind))
        return allNotes || noteMask.test(kind);
    switch (kind) {
    case EVENT_CC:
        return allControlChanges || controlMask.test(event.number);
    case EVENT_PC:
        return programChanges;
    case EVENT_EXCLUSIVE:
        return exclusives;
    case EVENT_TEXT:
        return texts;
    case EVENT_LYRIC:
        return lyrics;
    case EVENT_END:
        return true;
    default:
        return false; // rests, channel changes, WRD and plug-in data only with all events on
    }
}

void EditDisplayFilter::ApplyToMask(SelectionMask& mask, const EventList& list) const
{
    if (allEvents)
        return;
    // Narrowing only clears flags, so a shown event that was not selected stays unselected.
    MarkEvents(mask, list, MaskMode::Narrow, [this](const Event& event) { return Shows(event); });
}
