#pragma once
#include "model/UndoObject.h"
#include <cstdint>
#include <memory>
#include <string>

// One undo record: the snapshot to put back and where it belongs.
struct UndoBuffer {
    std::unique_ptr<UndoObject> object;
    std::string name;  // "EVENTLIST", "EVENTDELETE", "TInputWindowBase", "AllTrack", "Conductor"; for tracing
    int32_t track = 0; // the track slot of the snapshot (0 when it does not apply)
    int32_t index = 0;

    UndoBuffer() = default;
    UndoBuffer(std::string name, std::unique_ptr<UndoObject> object, int32_t track, int32_t index)
        : object(std::move(object)), name(std::move(name)), track(track), index(index)
    {}
};
