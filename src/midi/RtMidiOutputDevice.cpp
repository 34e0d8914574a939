#include "midi/RtMidiOutputDevice.h"
#include "midi/MidiDevices.h"
#include "midi/MidiMessage.h"

std::unique_ptr<RtMidiOutputDevice> RtMidiOutputDevice::Open(
    RtMidi::Api api, unsigned index, const std::string& clientName)
{
    // NewOut has connected the client; a port that is not listed is not opened.
    auto port = MidiDevices::NewOut(api, clientName);
    if (!port || index >= port->getPortCount())
        return nullptr;
    std::string name = port->getPortName(index);
    port->openPort(index, "out");
    if (!port->isPortOpen())
        return nullptr;
    return std::unique_ptr<RtMidiOutputDevice>(new RtMidiOutputDevice(api, std::move(port), std::move(name)));
}

RtMidiOutputDevice::RtMidiOutputDevice(RtMidi::Api api, std::unique_ptr<RtMidiOut> port, std::string name)
    : api(api), port(std::move(port)), name(std::move(name))
{
    this->port->setErrorCallback(&RtMidiOutputDevice::NoteError, this);
}

RtMidiOutputDevice::~RtMidiOutputDevice()
{
    // The port goes first: its last reports must not reach a half-destroyed object.
    port.reset();
}

void RtMidiOutputDevice::NoteError(RtMidiError::Type type, const std::string&, void* self)
{
    // A report during a send (the ALSA backend's refused output) means the
    // message is gone.
    if (type != RtMidiError::DEBUG_WARNING)
        static_cast<RtMidiOutputDevice*>(self)->sendFailed = true;
}

void RtMidiOutputDevice::Send(const uint8_t* bytes, size_t length)
{
    sendFailed = false;
    port->sendMessage(bytes, length);
    if (sendFailed)
        ++lost;
}

void RtMidiOutputDevice::SendShort(uint32_t message)
{
    const uint8_t bytes[3]
        = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8), static_cast<uint8_t>(message >> 16)};
    const int length = MidiMessage::ShortLength(bytes[0]);
    if (length == 0)
        return;
    Send(bytes, static_cast<size_t>(length));
}

void RtMidiOutputDevice::SendMessage(const uint8_t* bytes, size_t length) { Send(bytes, length); }

size_t RtMidiOutputDevice::MessageLimit() const
{
    // RtMidi's ALSA output sizes its encoder to the message and reports a send
    // the sequencer refuses (counted as lost), so there the limit is MIDIOut's own.
    return api == RtMidi::UNIX_JACK ? JackMessageLimit : MaxMessageLength;
}

size_t RtMidiOutputDevice::TakeLost()
{
    const size_t count = lost;
    lost = 0;
    return count;
}
