/*
 * Turns short and long messages into byte runs and pushes them into one port of a JackClient that
 * other ports may share. The four send calls all end in Queue, which counts messages the client
 * did not take. The counters are plain fields, so callers must serialize sends and TakeLost, as
 * MIDIOut does with its lock.
 */
#include "midi/JackOutputDevice.h"
#include "midi/JackClient.h"
#include "midi/MidiMessage.h"

JackOutputDevice::JackOutputDevice(std::shared_ptr<JackClient> jackClient, int portIndex, std::string name)
    : client(std::move(jackClient)), index(portIndex), destination(std::move(name))
{}

void JackOutputDevice::SendShort(uint32_t message) { SendShortAt(message, JackClient::DueNow); }

void JackOutputDevice::SendMessage(const uint8_t* bytes, size_t length)
{
    SendMessageAt(bytes, length, JackClient::DueNow);
}

void JackOutputDevice::SendShortAt(uint32_t message, int64_t dueUs)
{
    // The status byte sits lowest: 0x403C90 goes out as 90 3C 40.
    const uint8_t bytes[3]
        = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8), static_cast<uint8_t>(message >> 16)};
    const size_t length = MidiMessage::ShortLength(bytes[0]);
    // A length of 0 means nothing to send; such a message is skipped without counting as lost.
    if (length > 0)
        Queue(bytes, length, dueUs);
}

void JackOutputDevice::SendMessageAt(const uint8_t* bytes, size_t length, int64_t dueUs)
{
    Queue(bytes, length, dueUs);
}

void JackOutputDevice::Queue(const uint8_t* bytes, size_t length, int64_t dueUs)
{
    bool waited = false;
    if (client->Send(index, dueUs, bytes, static_cast<uint32_t>(length), &waited)) {
        late += waited;
        return;
    }
    // A gone server is noted once; what follows is dropped without a word.
    if (client->ServerGone()) {
        if (goneNoted)
            return;
        goneNoted = true;
    }
    ++lost;
}

size_t JackOutputDevice::MessageLimit() const
{
    const size_t limit = client->MessageLimit();
    return limit < MaxMessageLength ? limit : MaxMessageLength;
}

size_t JackOutputDevice::TakeLost()
{
    // Adds the messages refused at the ring to those the process callback gave up later, so a loss
    // may surface only after a subsequent send. Both counts restart from zero.
    const size_t taken = lost + client->TakeRefused(index);
    lost = 0;
    return taken;
}

std::string JackOutputDevice::LostReason() const
{
    return client->ServerGone() ? "the JACK server went away; the port is silent"
                                : "a message found no room in the port's queue in time";
}

bool JackOutputDevice::Gone() const { return client->ServerGone(); }
