#pragma once
#include <QString>
#include <cstdint>

#include "model/LumpChangeControlTable.h"
#include "views/MonitorSource.h"
#include "views/ViewDocument.h"

class ModuleInformation;
class OperationDialogs;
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
};
