#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One opened output device behind a port of MIDIOut: a port of the MIDI system
// or the built-in synthesizer. Calls come serialized by MIDIOut's lock.
class MidiOutputDevice {
public:
    // The longest message MIDIOut accepts at all (its long-message buffer).
    static constexpr size_t MaxMessageLength = 32767;

    virtual ~MidiOutputDevice() = default;
    // A packed short message (status in bits 0-7).
    virtual void SendShort(uint32_t message) = 0;
    // One complete message: exclusive F0..F7 or a system common message, at
    // most MessageLimit() bytes.
    virtual void SendMessage(const uint8_t* bytes, size_t length) = 0;
    // The same with the message's due time (microseconds of CLOCK_MONOTONIC):
    // a device that can play a message at its time does; the others send now.
    virtual void SendShortAt(uint32_t message, int64_t /*dueUs*/) { SendShort(message); }
    virtual void SendMessageAt(const uint8_t* bytes, size_t length, int64_t /*dueUs*/) { SendMessage(bytes, length); }
    // The longest message the device carries whole; MIDIOut drops (and
    // reports) longer ones instead of handing them to a device that would
    // lose them.
    virtual size_t MessageLimit() const { return MaxMessageLength; }
    // How many messages the device lost since the last call (its queue stayed
    // full); devices that never lose one answer 0.
    virtual size_t TakeLost() { return 0; }
    // The device is gone for good (its server went away); what it lost then
    // is reported apart from messages lost while it ran.
    virtual bool Gone() const { return false; }
    // Why the device lost them, for the drop details.
    virtual std::string LostReason() const { return "the device lost a message (its queue stayed full)"; }
};
