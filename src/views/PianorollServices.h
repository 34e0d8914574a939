#pragma once
#include <cstdint>
#include <functional>

#include "model/NoteDefaults.h"

class EventList;
class ModuleInformation;
class QWidget;

// What the piano roll needs of the application besides the document: the
// note preview, the track's instrument module (drum names), the note edit
// dialog and the step-input defaults.
class PianorollServices {
public:
    virtual ~PianorollServices() = default;
    virtual void PlayPreviewNote(int32_t track, int32_t note) = 0;
    virtual void StopPreviewNote() = 0;
    // Null when the module table is not loaded.
    virtual const ModuleInformation* TrackModule(int32_t track) const = 0;
    // Opens the note's edit dialog; beforeChange runs once just before the
    // event changes. Returns the dialog's result (1 OK, 2 cancel, 6 deleted).
    virtual int EditNote(EventList& list, int32_t index, QWidget* parent, const std::function<void()>& beforeChange)
        = 0;
    virtual NoteDefaults Defaults() const = 0;
    // A stretched note's gate becomes the default for new notes.
    virtual void SetDefaultGate(int32_t gate) = 0;
};
