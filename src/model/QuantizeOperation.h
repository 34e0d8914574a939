#pragma once
#include "model/SelectionMask.h"
#include <cstdint>

class EventList;

inline constexpr int32_t QuantizeStrengthMin = 0;
inline constexpr int32_t QuantizeStrengthMax = 100;
constexpr bool IsQuantizeStrength(int32_t strength)
{
    return strength >= QuantizeStrengthMin && strength <= QuantizeStrengthMax;
}

// Snap the selected notes and rests (all of them without a mask) to a grid in
// ticks (0 = one beat) with a strength in percent; with adjustGate the end of
// each note is snapped the same way and the gate becomes end - start (kept
// within 0..65535). Other kinds stay where they are.
//
// The result is that of taking the moved events out and putting each back, in
// list order, with the ordered insert of EventList::Insert: a moved event goes
// after every event at its new time (and after moved events put back before
// it), and each one that lands behind all other events drags the EVENT_END to
// its own time, earlier or later. That is computed here with one sort instead
// of one insert per event. Needs a list that belongs to a song.
//
// The strength must lie in 0..100: beyond it a note overshoots its grid point,
// before the start of its measure or far past its end (times could wrap).
// Any other strength raises std::invalid_argument and leaves the list alone.
void Quantize(EventList& list, const SelectionMask* mask, int32_t grid, int32_t strength, bool adjustGate);
