#pragma once
#include "base/MessageTarget.h"
#include "midi/DeviceFailureReporter.h"
#include "midi/MIDIOut.h"
#include "midi/MidiIn2.h"
#include <memory>

// Opening the application's MIDI ports from the settings. A device that does
// not open is reported once and stays silent; the program runs on.
namespace MidiPorts {

// The four output ports. reporter may be null.
std::unique_ptr<MIDIOut> OpenMidiOut(const MidiOutOptions& options, DeviceFailureReporter* reporter);

// The input for the main window with the fixed type mask and the channel
// filter `inch` (0-15); started when it opened or when it is "none" (-1).
std::unique_ptr<MidiIn2> OpenMidiIn(
    MessageTarget* mainWindow, const MidiInOptions& options, int32_t inch, DeviceFailureReporter* reporter);
} // namespace MidiPorts
