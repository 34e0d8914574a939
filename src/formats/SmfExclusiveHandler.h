#pragma once
#include "formats/SmfMessage.h"

class SmfTrackBuilder;

// Exclusive messages into EVENT_EXCLUSIVE events, for a pass that takes them.
namespace SmfExclusiveHandler {

// An F0 message keeps its F0 in front of its bytes; an F7 packet keeps its
// bytes as they are.
void Handle(SmfTrackBuilder& track, const SmfMessage& message);

} // namespace SmfExclusiveHandler
