#pragma once
#include <cstdint>

// The step-input defaults that new notes take: the velocity, and the gate in
// ticks (0 means one quarter note, the song's resolution).
struct NoteDefaults {
    int32_t velocity = 100;
    int32_t gate = 0;

    int32_t GateFor(int32_t resolution) const { return gate > 0 ? gate : resolution; }
};
