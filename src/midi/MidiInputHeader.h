#pragma once
#include <atomic>
#include <cstdint>

// One exclusive input buffer as the input driver sees it: the caller's data
// area, how much of it the driver may fill, how much it filled, and its state.
struct MidiInputHeader {
    enum Flag : uint32_t {
        Done = 1,     // the driver has filled it (or given it back) and lets go of it
        Prepared = 2, // may be given to the driver
        InQueue = 4,  // the driver holds it
        // The owner has finished with the data of a done buffer. The driver
        // sets Done before its callback runs, so a buffer may only be given
        // back once this is set too, or its data could be overwritten while
        // the callback still reads it.
        Handled = 8,
    };

    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    // When the message it holds arrived (microseconds of CLOCK_MONOTONIC; 0 unknown).
    int64_t stampUs = 0;
    std::atomic<uint32_t> flags {0};

    bool Is(Flag flag) const { return (flags.load(std::memory_order_acquire) & flag) != 0; }
};
