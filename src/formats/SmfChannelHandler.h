#pragma once
#include "formats/SmfMessage.h"
#include "formats/SmfTrackBuilder.h"
#include "model/EventBase.h"

// Channel messages (notes, controllers, programs, pressures, pitch bend) into
// events of the track, for a message the pass takes.
namespace SmfChannelHandler {

// Inlined into the pass: every channel message of a file comes this way.
[[gnu::always_inline]] inline void Handle(SmfTrackBuilder& track, const SmfMessage& message)
{
    track.UseChannel(message.Channel());
    const uint8_t n = message.first;
    const uint8_t v = message.second;
    switch (message.Type()) {
    case 0x90:
        if (v > 0) {
            track.NoteOn(n, v);
            break;
        }
        [[fallthrough]]; // a note on of velocity 0 ends the note
    case 0x80:
        track.NoteOff(n);
        break;
    case 0xB0:
        track.Add(EVENT_CC, n, 0, v);
        break;
    case 0xC0:
        track.Add(EVENT_PC, 0, 0xFFFF, n); // no bank
        break;
    case 0xE0:
        track.Add(EVENT_CC, CC_PITCH_BEND, 0, static_cast<uint16_t>(n + v * 128));
        break;
    case 0xA0:
        track.Add(EVENT_CC, CC_POLY_PRESSURE, n, v);
        break;
    case 0xD0:
        track.Add(EVENT_CC, CC_CHANNEL_PRESSURE, 0, n);
        break;
    }
}

} // namespace SmfChannelHandler
