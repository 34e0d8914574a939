#pragma once
#include <cstdint>

// The engine's current position as an absolute tick, read by the input thread
// to time-stamp what it records. The sequence engine implements it.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual int32_t Now() const = 0;
    // The tick heard at `stampUs` (microseconds of CLOCK_MONOTONIC), for
    // input that carries the time it was played at.
    virtual int32_t At(int64_t stampUs) const
    {
        (void)stampUs;
        return Now();
    }
};
