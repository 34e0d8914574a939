#pragma once
#include <QString>
#include <cstdint>

#include "model/LumpChangeControlTable.h"
#include "views/EventListOwner.h"
#include "views/MonitorSource.h"
#include "views/ViewDocument.h"

class MessageTarget;
class MidiIn2;
class Event;
class MIDIOutBase;
class ModuleManager;
class ModuleInformation;
class OperationDialogs;
class PluginManager;
class QWidget;

// What a track window needs of the application beyond the document: the
// engine's transport, the MIDI echo, the windows it opens, the module tables
// and the command route for commands it does not handle itself.
class TrackWindowHost : public ViewDocument {
public:
    virtual bool IsMuted(int32_t track) const = 0;
    virtual void SetMute(int32_t track, bool mute) = 0;
    virtual void Solo(int32_t track) = 0; // -1: unmute all
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void PlayAtHS(int32_t measure, int32_t tick) = 0;
    virtual void StepToNextEvent(int32_t track) = 0;
    virtual void PlayLoop(const Position& from, const Position& to) = 0;
    virtual void SetThruTrack(int32_t track) = 0;
    virtual void TrackProperties(int32_t track) = 0;
    // A new track window in editing mode on the track (the application's view command).
    virtual void OpenTrackWindow(int32_t track) = 0;
    // False when no recording dialog can be shown.
    virtual bool RealtimeRecording(int32_t track) = 0;
    virtual MonitorSource Monitor() = 0;
    virtual LumpChangeControlTable ControlTable(int32_t module) const = 0;
    // The instrument module of that number (module 0 when there is none); null without module tables.
    virtual const ModuleInformation* FindModule(int32_t module) const
    {
        (void)module;
        return nullptr;
    }
    // Null while no dialogs are installed.
    virtual OperationDialogs* Dialogs() = 0;
    // Runs a command along the route from origin (undo, properties, ...).
    virtual void RouteCommand(int32_t command, QWidget* origin) = 0;
    // An error of a command, shown to the user.
    virtual void ReportError(const QString& text) = 0;
    // The MIDI input for step recording: given to one window at a time (false
    // when another holds it; null gives it back). Without an input nothing is given.
    virtual bool SetInputWindow(MessageTarget*) { return false; }
    virtual MessageTarget* InputWindow() const { return nullptr; }
    // A window holds the input, or something else has claimed it.
    virtual bool InputHeld() const { return true; }
    // The input exclusive reception records from; null when there is none.
    virtual MidiIn2* ReceptionInput() { return nullptr; }

    // What the event list uses; a host without modules, plug-ins or output
    // keeps the defaults (names from numbers, nothing sent).
    virtual const ModuleManager* Modules() const { return nullptr; }
    virtual const PluginManager* Plugins() const { return nullptr; }
    virtual MIDIOutBase* Output() { return nullptr; }
    // An EVENT_CC or EVENT_PC of the track, sent at once.
    virtual void SendEventNow(int32_t /*track*/, const Event& /*event*/) {}
    virtual NoteEntryMemory NoteEntry() const { return noteEntry; }
    virtual void SetNoteEntry(const NoteEntryMemory& memory) { noteEntry = memory; }

private:
    NoteEntryMemory noteEntry;
};
