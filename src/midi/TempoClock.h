#pragma once
#include <cstdint>

// The song time of processed ticks in whole microseconds, without drift. One
// tick lasts 60000000 / (bpm × resolution) µs; the engine's usPerTick is that
// quotient truncated, and this clock carries the remainder (in units of
// 1 / (bpm × resolution) µs) so that N ticks add up to N × 60000000 /
// (bpm × resolution) µs within one microsecond, however long the song plays.
class TempoClock {
public:
    // The tempo in force; returns usPerTick, the truncated quotient. The carried
    // fraction keeps its value across the change (rescaled to the new unit).
    int32_t SetTempo(uint32_t bpm, uint32_t resolution);
    // A tick of exactly this many microseconds (the fallback without a tempo).
    void SetExact(int32_t usPerTick);
    // Microseconds the next tick adds: the quotient, plus one when the carried
    // remainder reaches a whole microsecond.
    uint32_t Step()
    {
        carry += remainder;
        if (carry >= divisor) {
            carry -= divisor;
            return quotient + 1;
        }
        return quotient;
    }
    // Drop the carried fraction (the time base restarts).
    void Reset() { carry = 0; }

    uint32_t Quotient() const { return quotient; }
    uint64_t Remainder() const { return remainder; }
    uint64_t Divisor() const { return divisor; }

private:
    uint32_t quotient = 5;
    uint64_t remainder = 0;
    uint64_t divisor = 1;
    uint64_t carry = 0;
};
