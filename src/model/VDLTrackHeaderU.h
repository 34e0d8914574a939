/*
 * Joins the plain track header to the undo interface, and is the base that VDLTrack builds on.
 */
#pragma once
#include "model/UndoObject.h"
#include "model/VDLTrackHeader.h"
#include <memory>

// A track header as an undoable object: its clone copies the 128 bytes.
class VDLTrackHeaderU : public VDLTrackHeader, public UndoObject {
public:
    VDLTrackHeaderU() = default;
    explicit VDLTrackHeaderU(const VDLTrackHeader& header) : VDLTrackHeader(header) {}
    VDLTrackHeaderU(const VDLTrackHeaderU&) = default;
    VDLTrackHeaderU& operator=(const VDLTrackHeaderU&) = default;

    std::unique_ptr<UndoObject> Clone() const override
    {
        // The result is a plain VDLTrackHeaderU even when called on a VDLTrack, which inherits
        // this method and cannot itself be copied.
        return std::make_unique<VDLTrackHeaderU>(static_cast<const VDLTrackHeader&>(*this));
    }
    int32_t TypeId() const override { return UndoTypeId::VDLTrackHeaderU; }

    VDLTrackHeader& Header() { return *this; }
    const VDLTrackHeader& Header() const { return *this; }
};
