#pragma once
#include "model/EventList.h"
#include "model/UndoObject.h"
#include <array>
#include <memory>

// The clip of an all-tracks copy: one event list per track slot, each without a song.
class AllTracks : public UndoObject {
public:
    static constexpr int32_t SlotCount = 64;

    std::array<EventList, SlotCount> lists;

    AllTracks() = default;
    AllTracks(const AllTracks&) = default;
    AllTracks& operator=(const AllTracks&) = default;

    std::unique_ptr<UndoObject> Clone() const override { return std::make_unique<AllTracks>(*this); }
    int32_t TypeId() const override { return UndoTypeId::AllTracks; }
};
