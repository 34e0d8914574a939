#pragma once
// A tempo or key change raised by a track, destined for the conductor track.

#include <cstdint>

namespace rcpcv {

struct ConductorEvent {
    enum class Kind : uint8_t { Tempo, Key };
    Kind kind = Kind::Tempo;
    int64_t tick = 0;
    uint32_t ratio = 0;    // tempo: new tempo = header tempo * ratio / 64
    uint8_t gradation = 0; // tempo: 0 = jump, 1-255 = glide (larger = faster)
    uint8_t key = 0;       // key: key code
};

} // namespace rcpcv
