#pragma once
#include <cstdint>

// The engine's current position as an absolute tick, read by the input thread
// to time-stamp what it records. The sequence engine implements it.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual int32_t Now() const = 0;
};
