#pragma once
#include "formats/SmfMessage.h"
#include <cstdint>

// What one pass over a track chunk takes from it. A conductor pass takes
// tempo, time and key signatures and markers; a system pass (the second pass
// over a format 0 track) exclusive messages and texts; a channel pass (the
// other sixteen) the channel messages of one MIDI channel and port prefixes; a
// normal pass (a format 1 track) channel messages of every channel, exclusive
// messages, texts and port prefixes.
enum class SmfPassKind { Conductor, System, Channel, Normal };

struct SmfPassFilter {
    bool conductor = false;
    bool exclusive = false;
    bool text = false;
    bool portPrefix = false;
    uint32_t channels = 0; // bit c set: messages of MIDI channel c count

    // channel: the MIDI channel of a channel pass (0-15), ignored otherwise.
    static constexpr SmfPassFilter For(SmfPassKind kind, int channel = 0)
    {
        SmfPassFilter filter;
        filter.conductor = kind == SmfPassKind::Conductor;
        filter.exclusive = kind == SmfPassKind::System || kind == SmfPassKind::Normal;
        filter.text = filter.exclusive;
        filter.portPrefix = kind == SmfPassKind::Channel || kind == SmfPassKind::Normal;
        filter.channels = kind == SmfPassKind::Normal ? 0xFFFF
            : kind == SmfPassKind::Channel            ? uint32_t {1} << (channel & 15)
                                                      : 0;
        return filter;
    }

    bool TakesChannel(int channel) const { return (channels >> channel) & 1; }

    // Whether a message with this status (and meta type) can change anything in
    // the pass. Every message the pass would ignore answers false, so a pass
    // handed only the messages it wants makes the same track.
    constexpr bool Wants(uint8_t status, uint8_t metaType) const
    {
        if (status >= 0x80 && status < 0xF0)
            return (channels >> (status & 0x0F)) & 1;
        if (status == SmfMessage::Exclusive || status == SmfMessage::ExclusivePacket)
            return exclusive;
        if (status != SmfMessage::Meta)
            return false;
        switch (metaType) {
        case 0x01: // text
        case 0x02: // copyright
        case 0x03: // sequence or track name
        case 0x04: // instrument name
        case 0x05: // lyric
            return text;
        case 0x06: // marker
            return conductor || text;
        case 0x21: // port prefix
            return portPrefix;
        case 0x51: // tempo
        case 0x58: // time signature
        case 0x59: // key signature
            return conductor;
        default:
            return false;
        }
    }
};
