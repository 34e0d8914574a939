#pragma once
#include "midi/MidiOutputDevice.h"
#include <memory>
#include <rtmidi/RtMidi.h>
#include <string>

// An output port of the MIDI system (an ALSA sequencer client or JACK port of
// its own, connected to the chosen destination).
class RtMidiOutputDevice : public MidiOutputDevice {
public:
    // RtMidi's JACK output hands messages to the process cycle through a
    // 16 KiB queue that holds each message with a 4-byte length (one byte of
    // the ring stays free): a longer message is dropped without a word. (It
    // waits for the cycle between messages, so messages up to this length
    // pass one after the other.)
    static constexpr size_t JackMessageLimit = 16384 - 1 - sizeof(int);

    // Opens destination `index` of the API under the given client name; null
    // when it does not open (also when the client cannot connect to the MIDI
    // system: no port is opened then).
    static std::unique_ptr<RtMidiOutputDevice> Open(RtMidi::Api api, unsigned index, const std::string& clientName);
    ~RtMidiOutputDevice() override;

    void SendShort(uint32_t message) override;
    void SendMessage(const uint8_t* bytes, size_t length) override;
    size_t MessageLimit() const override;
    size_t TakeLost() override;
    const std::string& Name() const { return name; }

private:
    RtMidiOutputDevice(RtMidi::Api api, std::unique_ptr<RtMidiOut> port, std::string name);
    static void NoteError(RtMidiError::Type type, const std::string& text, void* self);
    void Send(const uint8_t* bytes, size_t length);

    RtMidi::Api api;
    std::unique_ptr<RtMidiOut> port;
    std::string name;
    // Set by the error callback during a send: the MIDI system refused it.
    bool sendFailed = false;
    size_t lost = 0;
};
