/*
 * Gives track window tests an application to talk to that lives in memory. FakeHost owns the song,
 * and the edit state and undo history are built on it and send their changes out as broadcasts,
 * which is how an open window hears of an edit. Requests to the engine or the application end up
 * as short strings in a call log, and ScriptedDialogs answers from values a test sets beforehand.
 * A test usually fills tracks with SetEvents and Note, opens a window, sends it commands, and then
 * compares the log or the song's bytes.
 */
#pragma once
// A track window over a real song, edit state and undo history, with a host
// that records what the window asks of the engine and the application.
#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/DataManDispatcher.h"
#include "formats/VDLFileIO.h"
#include "model/EditState.h"
#include "model/EventList.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/OperationDialogs.h"
#include "views/TEventList.h"
#include "views/TTrackWindow.h"
#include "views/TrackWindowHost.h"

// Answers the operation dialogs with fixed choices and remembers what it was shown.
struct ScriptedDialogs : OperationDialogs {
    // True acts as OK and false as Cancel; on false the caller's value is left as it was passed
    // in.
    bool answer = true;
    int32_t semitones = 0;
    QuantizeChoice quantize;
    LumpChangeRequest lump;
    // The value passed in at each run, cancelled runs included.
    std::vector<int32_t> transposeShown;
    int filterRuns = 0;
    EditDisplayFilter filter;

    bool Transpose(QWidget*, int32_t& value) override
    {
        // Recorded before the answer is written, because value is both input and output and would
        // otherwise show the scripted number.
        transposeShown.push_back(value);
        if (answer)
            value = semitones;
        return answer;
    }
    bool Quantize(QWidget*, int32_t, QuantizeChoice& choice) override
    {
        if (answer)
            choice = quantize;
        return answer;
    }
    bool LumpChange(QWidget*, int32_t, LumpChangeRequest& request) override
    {
        if (answer)
            request = lump;
        return answer;
    }
    bool DisplayFilter(QWidget*, EditDisplayFilter& shown, int32_t) override
    {
        ++filterRuns;
        if (answer)
            shown = filter;
        return answer;
    }
};

struct FakeHost : TrackWindowHost {
    VDLFile song;
    // Both take song in their constructors, so song has to stay declared above them: members are
    // built in declaration order and destroyed in reverse.
    EditState edit {song};
    UndoHistory history {song};
    ScriptedDialogs dialogs;
    bool withDialogs = true;
    bool playing = false;
    std::vector<std::string> calls;
    std::vector<QString> errors;
    // One flag for each track number from 0 to 63; IsMuted answers false for a number outside that
    // range, such as -1.
    std::vector<bool> muted = std::vector<bool>(64, false);
    LumpChangeControlTable controls; // the value ranges of every module's controls

    FakeHost()
    {
        song.NewSong();
        auto tell = [](int32_t code, int32_t a, int32_t b) { Broadcast(code, a, b); };
        edit.SetNotify(tell);
        history.SetNotify(tell);
    }
    ~FakeHost() override
    {
        // This body runs before the members are destroyed, so neither object broadcasts while it
        // is being torn down.
        edit.SetNotify(nullptr);
        history.SetNotify(nullptr);
    }

    VDLFile& Song() override { return song; }
    EditState& Edit() override { return edit; }
    UndoHistory& History() override { return history; }
    bool IsPlaying() const override { return playing; }
    void MoveStartPoint(const Position& p) override { Call("start " + Pos(p)); }
    bool IsMuted(int32_t track) const override { return track >= 0 && track < 64 && muted[track]; }
    void SetMute(int32_t track, bool mute) override
    {
        // The flag changes before the call is logged, so IsMuted already gives the new state;
        // SetMute(1, true) logs "mute 1 on".
        muted[track] = mute;
        Call("mute " + std::to_string(track) + (mute ? " on" : " off"));
    }
    void Solo(int32_t track) override { Call("solo " + std::to_string(track)); }
    void Pause() override { Call("pause"); }
    void Resume() override { Call("resume"); }
    void PlayAtHS(int32_t m, int32_t t) override { Call("play at " + Pos(Position(uint16_t(m), t))); }
    void StepToNextEvent(int32_t track) override { Call("step " + std::to_string(track)); }
    void PlayLoop(const Position& a, const Position& b) override { Call("loop " + Pos(a) + "-" + Pos(b)); }
    void SetThruTrack(int32_t track) override { Call("thru " + std::to_string(track)); }
    void TrackProperties(int32_t track) override { Call("properties " + std::to_string(track)); }
    void OpenTrackWindow(int32_t track) override { Call("open " + std::to_string(track)); }
    bool RealtimeRecording(int32_t track) override
    {
        Call("record " + std::to_string(track));
        return true;
    }
    MonitorSource Monitor() override { return MonitorSource {}; }
    LumpChangeControlTable ControlTable(int32_t) const override { return controls; }
    // A null result tells the window that no dialogs are available.
    OperationDialogs* Dialogs() override { return withDialogs ? &dialogs : nullptr; }
    void RouteCommand(int32_t command, QWidget*) override { Call("route " + std::to_string(command)); }
    void ReportError(const QString& text) override { errors.push_back(text); }
    // The input for step recording, as the application routes it.
    MessageTarget* inputWindow = nullptr;
    // Stands for a holder other than a window: InputHeld is true and new windows are refused
    // although inputWindow is null.
    bool inputClaimed = false;
    bool SetInputWindow(MessageTarget* window) override
    {
        // A window is refused while the input is held, even if it is the holder itself; null gets
        // through and releases inputWindow.
        if (window && (inputWindow || inputClaimed))
            return false;
        inputWindow = window;
        return true;
    }
    MessageTarget* InputWindow() const override { return inputWindow; }
    bool InputHeld() const override { return inputWindow || inputClaimed; }
    MidiIn2* receptionInput = nullptr;
    MidiIn2* ReceptionInput() override { return receptionInput; }

    void Call(const std::string& what) { calls.push_back(what); }
    static std::string Pos(const Position& p) { return std::to_string(p.measure) + ":" + std::to_string(p.tick); }
    // Saves the whole song, so comparing two results also catches a change on a track the test did
    // not look at.
    std::vector<uint8_t> Bytes() { return VDLFileIO::ToBytes(song); }
    // Events of a track: the given ones and the EVENT_END at endTime.
    void SetEvents(int track, const std::vector<Event>& events, uint32_t endTime)
    {
        // Writes to the list directly and not through an edit command. Normalize comes last, when
        // the list is complete. The end event counts as well: two notes give a list of three.
        EventList& list = song.Events(track);
        list.Clear();
        for (const Event& e : events)
            list.Append(e);
        list.Append(Event(EVENT_END, 0, endTime, 0, 0));
        list.Normalize();
    }
};

// The default gate of 120 ticks is a sixteenth at 480 ticks per quarter.
inline Event Note(uint8_t key, uint32_t time, uint16_t gate = 120, uint16_t velocity = 100)
{
    return Event(key, 0, time, gate, velocity);
}
