#pragma once
// The track window's host for the view benchmarks: a song of its own with its
// edit state and undo history, and nothing behind the transport, the dialogs
// or the commands.
#include "model/EditState.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/MonitorSource.h"
#include "views/TrackWindowHost.h"

struct BenchTrackWindowHost : TrackWindowHost {
    VDLFile song;
    EditState edit {song};
    UndoHistory history {song};
    // What IsPlaying answers: true lets the window follow playback notifications.
    bool playing = false;

    VDLFile& Song() override { return song; }
    EditState& Edit() override { return edit; }
    UndoHistory& History() override { return history; }
    bool IsPlaying() const override { return playing; }
    void MoveStartPoint(const Position&) override {}
    bool IsMuted(int32_t) const override { return false; }
    void SetMute(int32_t, bool) override {}
    void Solo(int32_t) override {}
    void Pause() override {}
    void Resume() override {}
    void PlayAtHS(int32_t, int32_t) override {}
    void StepToNextEvent(int32_t) override {}
    void PlayLoop(const Position&, const Position&) override {}
    void SetThruTrack(int32_t) override {}
    void TrackProperties(int32_t) override {}
    void OpenTrackWindow(int32_t) override {}
    bool RealtimeRecording(int32_t) override { return false; }
    MonitorSource Monitor() override { return {}; }
    LumpChangeControlTable ControlTable(int32_t) const override { return {}; }
    OperationDialogs* Dialogs() override { return nullptr; }
    void RouteCommand(int32_t, QWidget*) override {}
    void ReportError(const QString&) override {}
};
