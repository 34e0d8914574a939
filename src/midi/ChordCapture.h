#pragma once
#include <array>
#include <cstdint>

class MessageTarget;

// Step recording's chord capture: collects the keys pressed on the MIDI
// keyboard until all of them are released, then posts the chord to the track
// window as UM_STEP messages: (-1, 0) to begin, (0, (velocity << 16) | key)
// per key in the order the keys were first pressed, and (1, 0) to end. Key 0
// marks a free entry, so it cannot be captured; the channel plays no part.
class ChordCapture {
public:
    static constexpr int EntryCount = 64;
    struct Entry {
        uint8_t key = 0; // 0 = free
        uint8_t velocity = 0;
    };

    void Clear();
    // One packed short message (status in bits 0-7).
    void OnMessage(uint32_t message, MessageTarget& window);

    // Keys pressed and not yet released (a key pressed twice counts twice).
    int32_t Held() const { return held; }
    const std::array<Entry, EntryCount>& Entries() const { return entries; }

private:
    std::array<Entry, EntryCount> entries {};
    int32_t held = 0;
};
