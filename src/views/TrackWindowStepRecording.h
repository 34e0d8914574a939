#pragma once
#include <QObject>
#include <memory>
#include <vector>

#include "midi/ChordCapture.h"

class Event;
class MessageTarget;
class SingleMessageTarget;
class TStepInputDialog;
class TTrackWindow;
class TrackWindowHost;

// Step recording of one track window: while its step window is open the
// window holds the MIDI input, captures chords and turns the UM_STEP messages
// into notes at the edit cursor (one undo step per chord) and cursor moves.
// Messages are posted to this object, a child of the window, so what is still
// queued when the window goes is dropped with it.
class TrackWindowStepRecording : public QObject {
    Q_OBJECT

public:
    TrackWindowStepRecording(TTrackWindow& window, TrackWindowHost& host);
    ~TrackWindowStepRecording() override;

    // Command 5200: takes the input and shows the step window; false when
    // another window holds the input.
    bool Open();
    // Hides the step window and gives the input back (only if this window holds it).
    void Close();
    bool IsOpen() const { return open; }
    // Where the input and the step window post (UM_MIDI_INPUT, UM_STEP).
    MessageTarget& Target() const;
    TStepInputDialog* Dialog() const { return dialog; }
    const ChordCapture& Capture() const { return capture; }

    // The messages, as delivered on the user interface thread.
    void OnMidiInput(uint32_t message);
    void OnStep(intptr_t action, intptr_t note);

protected:
    bool event(QEvent* event) override;

private:
    void MoveCursor(int64_t ticks);
    // The undo record of the chord just inserted.
    void CommitChord(int32_t track);

    TTrackWindow& window;
    TrackWindowHost& host;
    // Posts from any thread to this object on the user interface thread.
    std::unique_ptr<SingleMessageTarget> poster;
    ChordCapture capture;
    TStepInputDialog* dialog = nullptr; // a child of the track window
    bool open = false;
    bool chordPrepared = false;
    std::vector<const Event*> chordNotes; // inserted since the chord began, in order
};
