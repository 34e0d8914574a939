#pragma once
#include <QString>
#include <cstdint>

class InputRouting;
class MidiIn2;
class Player;
class UndoHistory;
class VDLFile;

// What the realtime recording dialog uses of the application: the song and
// its undo history, the engine and the input in use now (the application
// makes new ones when the MIDI ports reopen), the echo routing, the change
// notification, the application's undo and its message box.
class RecordingHost {
public:
    virtual ~RecordingHost() = default;
    virtual VDLFile& Song() = 0;
    virtual UndoHistory& History() = 0;
    // Null while there is none.
    virtual Player* Engine() = 0;
    virtual MidiIn2* Input() = 0;
    virtual InputRouting* Routing() = 0;
    // Broadcast (code, a, b).
    virtual void Changed(int32_t code, int32_t a, int32_t b) = 0;
    // The application's undo command.
    virtual void Undo() = 0;
    virtual void ReportError(const QString& text) = 0;
};
