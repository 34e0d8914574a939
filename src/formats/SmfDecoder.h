#pragma once
#include "formats/SmfMessage.h"
#include "formats/SmfReader.h"
#include <algorithm>
#include <cstdint>

// Decodes the bytes of one track chunk into messages, one at a time: delta
// times become absolute times (saturated, so time + gate can never wrap),
// running status is applied, and exclusive and meta data are checked against
// the chunk before they are handed out. Damaged data (a message, length or
// quantity that runs past the chunk, a data byte without a status, a status
// that has no place in a file) ends the track where the damage starts.
class SmfDecoder {
public:
    static constexpr uint32_t MaxTime = 0x7FFFFFFF;

    SmfDecoder(const uint8_t* begin, const uint8_t* end) : in(begin, end)
    {
        uint32_t delta = 0;
        if (in.ReadQuantity(delta))
            Advance(delta);
        else
            Finish(!in.AtEnd());
    }

    // The next message; once End has been handed out, End again.
    void Next(SmfMessage& message)
    {
        if (finished || in.AtEnd()) [[unlikely]] {
            finished = true;
            MakeEnd(message);
            return;
        }
        ++messages;
        if (!Decode(message)) [[unlikely]] {
            Finish(true);
            MakeEnd(message);
            return;
        }
        if (finished) // the end-of-track meta event
            return;
        uint32_t delta = 0;
        if (!in.ReadQuantity(delta)) [[unlikely]] {
            // A quantity cut off or longer than four bytes, unless the chunk simply ends.
            Finish(!in.AtEnd());
            return;
        }
        Advance(delta);
    }

    // Messages decoded so far, End not counted.
    uint64_t Messages() const { return messages; }

private:
    void Advance(uint32_t delta) { time = static_cast<uint32_t>(std::min<uint64_t>(uint64_t {time} + delta, MaxTime)); }

    void Finish(bool damage)
    {
        finished = true;
        damaged = damage;
    }

    void MakeEnd(SmfMessage& message) const
    {
        message = SmfMessage();
        message.time = time;
        message.damaged = damaged;
    }

    // One message at the current time; false at damaged data. The end-of-track
    // meta event comes out as End.
    bool Decode(SmfMessage& message)
    {
        uint8_t byte = 0;
        in.ReadByte(byte);
        uint8_t status = byte;
        bool firstRead = false; // the byte read is the first data byte
        if (byte & 0x80) {
            if (byte < 0xF0)
                running = byte;
        } else {
            if (!running)
                return false; // a data byte with no status to apply it to
            status = running;
            firstRead = true;
        }
        message.time = time;
        message.status = status;
        if (status < 0xF0) [[likely]] {
            const uint8_t type = status & 0xF0;
            uint8_t first = byte;
            uint8_t second = 0;
            if ((!firstRead && !in.ReadByte(first)) || (type != 0xC0 && type != 0xD0 && !in.ReadByte(second)))
                return false; // cut off by the end of the chunk
            // Data bytes are 7-bit; a stray high bit must not turn a note
            // number into another event kind.
            message.first = first & 0x7F;
            message.second = second & 0x7F;
            message.payload = nullptr;
            message.length = 0;
            return true;
        }
        if (status == SmfMessage::Exclusive || status == SmfMessage::ExclusivePacket) {
            // The length is checked against the chunk before anyone allocates for it.
            message.first = 0;
            message.second = 0;
            return in.ReadQuantity(message.length) && in.Take(message.length, message.payload);
        }
        if (status == SmfMessage::Meta) {
            message.second = 0;
            if (!in.ReadByte(message.first) || !in.ReadQuantity(message.length)
                || !in.Take(message.length, message.payload))
                return false;
            if (message.first == EndOfTrack) {
                Finish(false);
                MakeEnd(message);
            }
            return true;
        }
        // System common and real-time statuses have no place in a file and no
        // length to skip by.
        return false;
    }

    static constexpr uint8_t EndOfTrack = 0x2F;

    SmfReader in;
    uint32_t time = 0;
    uint64_t messages = 0;
    uint8_t running = 0;
    bool finished = false;
    bool damaged = false;
};
