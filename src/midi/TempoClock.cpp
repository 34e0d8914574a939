/*
 * Splits a minute into whole microseconds per tick plus an integer remainder, which Step
 * accumulates so that truncation never builds up.
 */
#include "midi/TempoClock.h"

namespace {
constexpr uint64_t MicrosecondsPerMinute = 60000000;
}

int32_t TempoClock::SetTempo(uint32_t bpm, uint32_t resolution)
{
    const uint64_t newDivisor = static_cast<uint64_t>(bpm) * resolution;
    if (newDivisor == 0) {
        SetExact(5);
        return 5;
    }
    // (60000000 / bpm) / resolution truncates to the same quotient as one
    // division by bpm × resolution.
    carry = carry * newDivisor / divisor;
    divisor = newDivisor;
    quotient = static_cast<uint32_t>(MicrosecondsPerMinute / divisor);
    // At 120 bpm and resolution 480 the divisor is 57600, giving quotient 1041 and remainder
    // 38400.
    remainder = MicrosecondsPerMinute % divisor;
    return static_cast<int32_t>(quotient);
}

void TempoClock::SetExact(int32_t usPerTick)
{
    quotient = static_cast<uint32_t>(usPerTick);
    remainder = 0;
    divisor = 1;
    carry = 0;
}
