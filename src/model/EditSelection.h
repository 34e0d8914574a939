#pragma once
#include "model/Position.h"
#include "model/SelectionMask.h"
#include <cstdint>

// The application-wide edit selection that the views set and the edit commands use.
struct EditSelection {
    bool active = false;
    int32_t track = -1; // the selected track, -1 = a time range over all tracks (or none)
    Position from;      // from <= position < to bounds the range
    Position to;
    SelectionMask mask; // flags of the events of track; empty for an all-tracks selection

    bool IsAllTracks() const { return active && track < 0; }
    // Active and belonging to this track or to all tracks.
    bool IsActiveFor(int32_t viewTrack) const { return active && (track < 0 || track == viewTrack); }
    // Active and belonging to exactly this track.
    bool IsActiveOnTrack(int32_t viewTrack) const { return active && track >= 0 && track == viewTrack; }
    // Not active, or a one-track selection with no flag set.
    bool IsEmpty() const { return !active || (track >= 0 && !AnySelected(mask)); }
};
