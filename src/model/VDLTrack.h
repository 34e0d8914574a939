#pragma once
#include "model/EventList.h"
#include "model/VDLTrackHeaderU.h"

class VDLFile;

// One track slot: its header (TypeId 6; Clone copies only the header) and its events.
class VDLTrack : public VDLTrackHeaderU {
public:
    EventList events;

    VDLTrack() : events(nullptr, this) {}
    VDLTrack(const VDLTrack&) = delete;
    VDLTrack& operator=(const VDLTrack&) = delete;

    // Header bytes and a full copy of the events (the back references stay).
    void CopyFrom(const VDLTrack& other);
};
