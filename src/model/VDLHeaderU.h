/*
 * Joins the plain header record to the undo interface, so that the song header alone can be
 * cloned.
 */
#pragma once
#include "model/UndoObject.h"
#include "model/VDLHeader.h"
#include <memory>

// The song header as an undoable object: its clone copies the 768 bytes.
class VDLHeaderU : public VDLHeader, public UndoObject {
public:
    VDLHeaderU() = default;
    // Wraps a copy of a plain header; explicit, so a VDLHeader never turns into an undo object
    // unasked.
    explicit VDLHeaderU(const VDLHeader& header) : VDLHeader(header) {}
    VDLHeaderU(const VDLHeaderU&) = default;
    VDLHeaderU& operator=(const VDLHeaderU&) = default;

    std::unique_ptr<UndoObject> Clone() const override { return std::make_unique<VDLHeaderU>(*this); }
    int32_t TypeId() const override { return UndoTypeId::VDLHeaderU; }

    VDLHeader& Header() { return *this; }
    const VDLHeader& Header() const { return *this; }
};
