#pragma once
#include <cstddef>
#include <cstdint>

// One opened output device behind a port of MIDIOut: a port of the MIDI system
// or the built-in synthesizer. Calls come serialized by MIDIOut's lock.
class MidiOutputDevice {
public:
    virtual ~MidiOutputDevice() = default;
    // A packed short message (status in bits 0-7).
    virtual void SendShort(uint32_t message) = 0;
    // One complete message: exclusive F0..F7 or a system common message.
    virtual void SendMessage(const uint8_t* bytes, size_t length) = 0;
};
