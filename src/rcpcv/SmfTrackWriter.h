#pragma once
// Builds the event data of one SMF track (without the MTrk chunk header), writing
// delta times from absolute ticks and charging every event to the conversion budget.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "rcpcv/ConversionBudget.h"

namespace rcpcv {

class SmfTrackWriter {
public:
    explicit SmfTrackWriter(ConversionBudget& budget) : budget(budget) {}

    // Ticks must not decrease; an earlier tick is written at the last tick.
    void Channel(int64_t tick, std::initializer_list<uint8_t> message);
    void Meta(int64_t tick, uint8_t type, const uint8_t* data, std::size_t size);
    void Meta(int64_t tick, uint8_t type, std::initializer_list<uint8_t> data);
    // message = F0 ... F7
    void SysEx(int64_t tick, const std::vector<uint8_t>& message);
    void EndOfTrack(int64_t tick);

    const std::vector<uint8_t>& Bytes() const { return bytes; }
    std::size_t EventCount() const { return events; }
    int64_t LastTick() const { return lastTick; }

private:
    // Charge an event of size bytes to the budget and start it (false: over budget, nothing written).
    bool Begin(int64_t tick, std::size_t size);
    // Start an event: the delta time from the last tick (at least 0, at most
    // the budget's largest tick), counted as one event.
    void Delta(int64_t tick);
    void Length(std::size_t value);

    ConversionBudget& budget;
    std::vector<uint8_t> bytes;
    int64_t lastTick = 0;
    std::size_t events = 0;
};

} // namespace rcpcv
