/*
 * Turns elapsed ticks into a measure number by dividing them by the length in force, which Walk
 * takes again from the conductor after each jump. That length is cached, so a changed entry counts
 * only after Refresh.
 */
#include "formats/SmfMeasureCounter.h"
#include "model/TimeSignatureList.h"
#include <algorithm>

SmfMeasureCounter::SmfMeasureCounter(const TimeSignatureList& conductor, uint32_t resolution)
    : conductor(conductor), resolution(resolution), measureLength(resolution * 4)
{}

void SmfMeasureCounter::Refresh() { measureLength = conductor.Find(measure).MeasureLength(resolution); }

void SmfMeasureCounter::Walk()
{
    while (tickInMeasure >= measureLength && measure < TimeSignatureList::LastMeasure) {
        ++steps;
        uint64_t whole = tickInMeasure / measureLength;
        // At 1920 ticks a measure, 5000 ticks make 2 measures and leave 1160.
        whole = std::min<uint64_t>(whole, TimeSignatureList::LastMeasure - measure);
        const int32_t entryIndex = conductor.FindIndex(measure);
        if (entryIndex >= 0 && entryIndex + 1 < conductor.Count()) {
            const uint32_t nextEntry = conductor[entryIndex + 1].measure;
            // Stops at the next entry, since later measures may differ in length.
            if (nextEntry > measure)
                whole = std::min<uint64_t>(whole, nextEntry - measure);
        }
        measure += static_cast<uint32_t>(whole);
        tickInMeasure -= whole * measureLength;
        measureLength = conductor.Find(measure).MeasureLength(resolution);
    }
}
