#pragma once
#include <compare>
#include <cstdint>

// A measure:tick pair. Measure 0 is the setup measure; the tick counts from the
// start of that measure and may be negative or exceed the measure's length in
// positions computed by callers (for example a cursor moved backwards).
struct Position {
    uint16_t measure = 0;
    int32_t tick = 0;

    constexpr Position() = default;
    constexpr Position(uint16_t measure, int32_t tick) : measure(measure), tick(tick) {}

    // Ordered by measure first, then by tick.
    friend constexpr auto operator<=>(const Position&, const Position&) = default;
    friend constexpr bool operator==(const Position&, const Position&) = default;
};
