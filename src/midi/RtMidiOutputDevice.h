#pragma once
#include "midi/MidiOutputDevice.h"
#include <memory>
#include <rtmidi/RtMidi.h>
#include <string>

// An output port of the MIDI system (an ALSA sequencer client or JACK port of
// its own, connected to the chosen destination).
class RtMidiOutputDevice : public MidiOutputDevice {
public:
    // Opens destination `index` of the API under the given client name; null
    // when it does not open.
    static std::unique_ptr<RtMidiOutputDevice> Open(RtMidi::Api api, unsigned index, const std::string& clientName);

    void SendShort(uint32_t message) override;
    void SendMessage(const uint8_t* bytes, size_t length) override;
    const std::string& Name() const { return name; }

private:
    RtMidiOutputDevice(std::unique_ptr<RtMidiOut> port, std::string name) : port(std::move(port)), name(std::move(name))
    {}

    std::unique_ptr<RtMidiOut> port;
    std::string name;
};
