#pragma once
#include "model/Position.h"
#include <array>
#include <cstdint>

// What the views show of the engine, as one consistent picture. The engine
// writes it at the end of every timer call (and after every repositioning on
// the user-interface thread) into a buffer of its own and hands it over
// without waiting or allocating; Player::ReadView copies the newest one out.
// Readers never see the engine's working fields, so nothing here changes
// while a view paints from it.
struct PlayerView {
    static constexpr int TrackSlots = 64;

    // Bits of Track::noteFlags (the engine's own values).
    static constexpr int32_t NoteSounded = 0x0001;   // sounded since the last reset
    static constexpr int32_t NoteSustained = 0x8000; // held by the sustain pedal

    struct Track {
        uint8_t channel = 0; // 0-15; 16 or more: the track sends nothing
        uint8_t port = 0;    // 0-3 = A-D
        int32_t activeNotes = 0;
        int32_t next = 0; // index of the next event of the track's list the engine looks at
        std::array<int32_t, 128> noteFlags {};

        // The index of the last event played: next - 1, or 0 before the first.
        int LastPlayed() const { return next > 0 ? next - 1 : 0; }
    };

    // Counts the pictures published since the engine was made; 0 = none yet.
    uint64_t sequence = 0;
    Position position; // the tick about to be played
    // What is heard now: `position` less the output's latency while playing
    // (the same as `position` without one, or while stopped). The views show it.
    Position heardPosition;
    int32_t now = 0;                      // the same as an absolute tick
    int32_t tempo = 120;                  // beats per minute in force
    uint32_t key = 0;                     // key code in force
    std::array<int32_t, 128> keyCount {}; // sounding notes per key over the Melody tracks
    int32_t trackCount = 0;               // tracks the engine plays; the rest are empty
    std::array<Track, TrackSlots> tracks {};
};
