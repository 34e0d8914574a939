/*
 * Tells the track builder that an exclusive message came, adds an empty event and fills it with
 * the message's bytes.
 */
#include "formats/SmfExclusiveHandler.h"
#include "formats/SmfTrackBuilder.h"
#include "model/EventBase.h"
#include <cstring>
#include <span>

void SmfExclusiveHandler::Handle(SmfTrackBuilder& track, const SmfMessage& message)
{
    track.ExclusiveSeen();
    Event* exclusive = track.Add(EVENT_EXCLUSIVE, 0, 0, 0);
    if (message.status == SmfMessage::Exclusive) {
        // The payload comes without its F0, so one byte is added: 7E F7 is stored as F0 7E F7.
        exclusive->AllocateData(static_cast<int32_t>(message.length) + 1);
        exclusive->data[0] = SmfMessage::Exclusive;
        if (message.length)
            std::memcpy(exclusive->data.get() + 1, message.payload, message.length);
    } else {
        exclusive->SetData(std::span<const uint8_t>(message.payload, message.length));
    }
}
