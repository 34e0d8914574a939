/*
 * Keeps the MIDI input's echo and claim in step with the ports, the settings and the window in
 * use. The setters for ports, echo and track store their value and then let ApplyEcho work out the
 * destination afresh. The window is handled apart from that, through the input's claim.
 */
#include "midi/InputRouting.h"
#include "midi/MIDIOut.h"
#include "midi/MidiIn2.h"
#include "model/VDLFile.h"

void InputRouting::SetPorts(MIDIOut* newOutput, MidiIn2* newInput)
{
    if (input && input != newInput)
        input->SetEcho(nullptr, 0, -1);
    output = newOutput;
    input = newInput;
    // The window may outlast the input it was given, so a new input is claimed for it again.
    if (input && inputWindow)
        input->TryClaim();
    ApplyEcho();
}

void InputRouting::SetEchoBack(bool on)
{
    echoBack = on;
    ApplyEcho();
}

void InputRouting::SetThruTrack(int32_t track)
{
    thruTrack = track;
    ApplyEcho();
}

void InputRouting::ApplyEcho()
{
    if (!input)
        return;
    if (!echoBack || !output) {
        input->SetEcho(nullptr, 0, -1);
        return;
    }
    // Slot 0 is left out, and without a song there is no header to read.
    if (thruTrack > 0 && thruTrack < VDLFile::SlotCount && song) {
        const VDLTrackHeader& header = song->Track(thruTrack).Header();
        input->SetEcho(output, header.port, header.channel);
    } else {
        input->SetEcho(output, 0, -1);
    }
}

bool InputRouting::SetInputWindow(MessageTarget* window)
{
    if (window) {
        if (inputWindow || (input && input->Claimed()))
            return false;
        inputWindow = window;
        if (input)
            input->TryClaim();
        return true;
    }
    inputWindow = nullptr;
    if (input)
        input->Release();
    return true;
}

void InputRouting::OnMidiInput(uintptr_t wParam, intptr_t lParam)
{
    if (inputWindow)
        inputWindow->Post(UM_MIDI_INPUT, wParam, lParam);
}
