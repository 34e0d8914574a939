#pragma once
#include <cstdint>

class TimeSignatureList;

// Follows the measure a conductor pass has reached, so time signatures, keys
// and markers go into the entry of the measure they fall in (a time signature
// in the middle of a measure applies from that measure's start). Measure
// lengths come from the conductor entry in force.
class SmfMeasureCounter {
public:
    SmfMeasureCounter(const TimeSignatureList& conductor, uint32_t resolution);

    // Moves to the measure holding tick `time` (never back). It steps by
    // whole measures up to the next conductor entry at a time, so a huge gap
    // costs one step, not one per measure.
    void AdvanceTo(uint32_t time)
    {
        tickInMeasure += time - at;
        at = time;
        if (tickInMeasure >= measureLength)
            Walk();
    }

    uint32_t Measure() const { return measure; }
    // The entry of the current measure changed: take its length again.
    void Refresh();
    // Iterations of the measure walk, for the tests that keep it linear in the input.
    uint64_t Steps() const { return steps; }

private:
    void Walk();

    const TimeSignatureList& conductor;
    uint32_t resolution;
    uint32_t at = 0;
    uint32_t measure = 0;
    uint64_t tickInMeasure = 0;
    uint32_t measureLength;
    uint64_t steps = 0;
};
