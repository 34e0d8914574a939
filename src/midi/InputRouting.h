#pragma once
#include "base/MessageTarget.h"
#include <cstdint>

class MIDIOut;
class MidiIn2;
class VDLFile;

// Where the MIDI input goes, on the application's side: the echo to the record
// track's port and channel, and the one window that holds the input for step
// recording. The application object owns it and calls it on its own thread.
class InputRouting {
public:
    // The ports now in use (either may be null). Call with the new objects after
    // reopening, and with null before destroying the output: the input's echo
    // is switched away from an output before it goes.
    void SetPorts(MIDIOut* output, MidiIn2* input);
    void SetSong(const VDLFile* song) { this->song = song; }
    // The "Echo back" setting; applies at once.
    void SetEchoBack(bool on);

    // Remembers track t and points the echo at it: with echo off nowhere; for
    // t > 0 the port and channel of that track's header; otherwise port A with
    // each message's own channel.
    void SetThruTrack(int32_t track);
    int32_t ThruTrack() const { return thruTrack; }

    // Gives the input to a window (step recording) or takes it back (null).
    // A window is refused while the input is held by a window or claimed.
    bool SetInputWindow(MessageTarget* window);
    MessageTarget* InputWindow() const { return inputWindow; }

    // The main window's handling of UM_MIDI_INPUT: passed on unchanged to the
    // window holding the input, if any.
    void OnMidiInput(uintptr_t wParam, intptr_t lParam);

private:
    void ApplyEcho();

    MIDIOut* output = nullptr;
    MidiIn2* input = nullptr;
    const VDLFile* song = nullptr;
    bool echoBack = true;
    int32_t thruTrack = 0;
    MessageTarget* inputWindow = nullptr;
};
