#include "midi/RtMidiOutputDevice.h"
#include "midi/MidiDevices.h"
#include "midi/MidiMessage.h"

std::unique_ptr<RtMidiOutputDevice> RtMidiOutputDevice::Open(
    RtMidi::Api api, unsigned index, const std::string& clientName)
{
    auto port = MidiDevices::NewOut(api, clientName);
    if (!port || index >= port->getPortCount())
        return nullptr;
    std::string name = port->getPortName(index);
    port->openPort(index, "out");
    if (!port->isPortOpen())
        return nullptr;
    return std::unique_ptr<RtMidiOutputDevice>(new RtMidiOutputDevice(std::move(port), std::move(name)));
}

void RtMidiOutputDevice::SendShort(uint32_t message)
{
    const uint8_t bytes[3]
        = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8), static_cast<uint8_t>(message >> 16)};
    const int length = MidiMessage::ShortLength(bytes[0]);
    if (length == 0)
        return;
    port->sendMessage(bytes, static_cast<size_t>(length));
}

void RtMidiOutputDevice::SendMessage(const uint8_t* bytes, size_t length) { port->sendMessage(bytes, length); }
