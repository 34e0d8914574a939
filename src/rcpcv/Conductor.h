#pragma once
// Writes the conductor track: title, memo, time signature, key and tempo at the start,
// then the tempo changes (with gradations expanded into steps) and key changes of all tracks.

#include <cstdint>
#include <vector>

#include "rcpcv/ConductorEvent.h"
#include "rcpcv/ConvertOptions.h"
#include "rcpcv/RcpSong.h"
#include "rcpcv/SmfTrackWriter.h"

namespace rcpcv {

class Conductor {
public:
    // events: in file order (track by track); songEnd: the latest end tick of all tracks.
    static void Write(const RcpSong& song, const ConvertOptions& options, std::vector<ConductorEvent> events,
        int64_t songEnd, ConversionBudget& budget, SmfTrackWriter& out);

    // Microseconds per quarter note for a BPM value, kept inside the 24-bit field.
    static uint32_t MicrosPerQuarter(double bpm);
    // Key code -> SMF key signature bytes (sf, mi).
    static void KeySignature(uint8_t code, uint8_t& sf, uint8_t& mi);
    // Length in ticks at timebase 48 of a tempo glide with the given gradation (1-255).
    static int GlideLength48(int gradation);
};

} // namespace rcpcv
