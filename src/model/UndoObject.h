#pragma once
#include <cstdint>
#include <memory>

// Numbers naming the concrete class of a snapshot; the clipboard and the undo
// history dispatch on them.
namespace UndoTypeId {
inline constexpr int32_t Event = 1;
inline constexpr int32_t EventList = 2;
inline constexpr int32_t AllTracks = 5;
inline constexpr int32_t VDLTrackHeaderU = 6; // also returned by VDLTrack
inline constexpr int32_t TimeSignatureList = 7;
inline constexpr int32_t VDLHeaderU = 8;
inline constexpr int32_t VDLFile = 9;
inline constexpr int32_t UndoEventDelete = 10;
} // namespace UndoTypeId

// Base of every song object that can be copied into an undo snapshot.
class UndoObject {
public:
    virtual ~UndoObject() = default;
    // A new heap copy of the whole object.
    virtual std::unique_ptr<UndoObject> Clone() const = 0;
    virtual int32_t TypeId() const = 0;

protected:
    UndoObject() = default;
    UndoObject(const UndoObject&) = default;
    UndoObject& operator=(const UndoObject&) = default;
};
