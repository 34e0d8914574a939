#pragma once
#include "model/SelectionMask.h"
#include <bitset>

class Event;
class EventList;

// Which events the views of one track window show. The track window holds it
// and its dialog edits it; the same filter is applied to selection masks so
// that commands never act on events the user cannot see.
struct EditDisplayFilter {
    bool allEvents = true;
    bool allControlChanges = false;
    bool allNotes = false;
    bool programChanges = false;
    bool lyrics = false;
    bool exclusives = false;
    bool texts = false;
    std::bitset<256> controlMask; // control numbers shown when not all control changes are
    std::bitset<128> noteMask;    // note numbers shown when not all notes are

    bool Shows(const Event& event) const;
    // Clear the flag of every event that is not shown (nothing changes with all events on).
    void ApplyToMask(SelectionMask& mask, const EventList& list) const;
};
