/*
 * Builds the output and input objects from their options and returns them even when the device did
 * not open, reporting that to the reporter if there is one.
 */
#include "midi/MidiPorts.h"

namespace MidiPorts {

std::unique_ptr<MIDIOut> OpenMidiOut(const MidiOutOptions& options, DeviceFailureReporter* reporter)
{
    auto output = std::make_unique<MIDIOut>(options);
    if (output->OpenFailed() && reporter)
        reporter->ReportDeviceFailure(DeviceMessages::MidiOutOpenFailed);
    return output;
}

std::unique_ptr<MidiIn2> OpenMidiIn(
    MessageTarget* mainWindow, const MidiInOptions& options, int32_t inch, DeviceFailureReporter* reporter)
{
    auto input = std::make_unique<MidiIn2>(mainWindow, options);
    input->SetTypeMask(MidiIn::DefaultTypeMask);
    input->SetChannelFilter(inch);
    // Device -1 is a choice, not a failure, so it starts without a report.
    if (options.device.id == -1 || input->IsOpen())
        input->Start();
    else if (reporter)
        reporter->ReportDeviceFailure(DeviceMessages::MidiInOpenFailed);
    return input;
}

} // namespace MidiPorts
