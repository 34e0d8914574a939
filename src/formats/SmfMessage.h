#pragma once
#include <cstdint>

// One message of a track chunk as the decoder hands it out: its absolute time
// and its status (running status applied), with the data bytes of a channel
// message, or the type and data of a meta event, or the data of an exclusive
// message. The last message of every track is End: the end-of-track meta
// event, the end of the chunk, or damaged data, which ends the track there.
struct SmfMessage {
    static constexpr uint8_t End = 0x00; // the status of the last message
    static constexpr uint8_t Meta = 0xFF;
    static constexpr uint8_t Exclusive = 0xF0;
    static constexpr uint8_t ExclusivePacket = 0xF7; // an F7 message: bytes sent as they are

    const uint8_t* payload = nullptr; // exclusive or meta data, inside the chunk
    uint32_t time = 0;                // ticks from the start of the track
    uint32_t length = 0;              // bytes at payload
    uint8_t status = End;
    uint8_t first = 0;    // channel message: first data byte (7 bits); meta event: its type
    uint8_t second = 0;   // channel message: second data byte (7 bits), 0 when there is none
    bool damaged = false; // End only: the track ended at damaged data

    bool IsChannel() const { return status >= 0x80 && status < 0xF0; }
    int Channel() const { return status & 0x0F; }
    uint8_t Type() const { return status & 0xF0; }
};
