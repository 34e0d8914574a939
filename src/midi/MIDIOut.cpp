#include "midi/MIDIOut.h"
#include "base/AutoLock.h"
#include "midi/BuiltinSynth.h"
#include "midi/MidiDevices.h"
#include "midi/MidiMessage.h"
#include "midi/RtMidiOutputDevice.h"
#include <algorithm>
#include <cstring>

namespace {
std::string PortName(int port) { return "Port " + std::string(1, static_cast<char>('A' + port)); }
} // namespace

MIDIOut::MIDIOut() : longBuffer(new uint8_t[LongBufferSize]()) {}

MIDIOut::MIDIOut(const MidiOutOptions& options) : MIDIOut()
{
    const int count = std::min<int>(static_cast<int>(options.ports.size()), MaxPorts);
    bool anyDevice = false;
    for (int i = 0; i < count; ++i)
        anyDevice |= options.ports[i].id >= 0;
    RtMidi::Api api = RtMidi::LINUX_ALSA;
    std::vector<std::string> names;
    if (anyDevice) {
        api = MidiDevices::ChooseApi(options.api);
        names = MidiDevices::OutputNames(api);
    }
    BuiltinSynth* synth = nullptr;
    bool synthFailed = false;
    for (int i = 0; i < count; ++i) {
        const MidiDeviceChoice& choice = options.ports[i];
        if (choice.id == MidiDevices::NoDeviceId)
            continue;
        if (choice.id == MidiDevices::MidiMapperId) {
            // Ports on the mapper share one synthesizer, as they share one device.
            if (!synth && !synthFailed) {
                std::string why;
                auto opened = BuiltinSynth::Open(options.synth, &why);
                if (opened) {
                    synth = opened.get();
                    owned.push_back(std::move(opened));
                } else {
                    synthFailed = true;
                    Fail(i, "built-in synthesizer: " + why);
                }
            } else if (synthFailed) {
                Fail(i, "built-in synthesizer did not open");
            }
            if (synth) {
                devices[i] = synth;
                deviceNames[i] = MidiDevices::MidiMapperName;
            }
            continue;
        }
        const int index = choice.id < 0 ? -1 : MidiDevices::Resolve(choice, names);
        if (index < 0) {
            Fail(i,
                "no output device " + std::to_string(choice.id) + (choice.name.empty() ? "" : " (" + choice.name + ")")
                    + " in " + MidiDevices::ApiName(api));
            continue;
        }
        const std::string client = options.clientName + " Port " + static_cast<char>('A' + i);
        auto opened = RtMidiOutputDevice::Open(api, static_cast<unsigned>(index), client);
        if (!opened) {
            Fail(i, "output device " + names[index] + " did not open");
            continue;
        }
        devices[i] = opened.get();
        deviceNames[i] = opened->Name();
        owned.push_back(std::move(opened));
    }
}

MIDIOut::MIDIOut(std::vector<std::unique_ptr<MidiOutputDevice>> given) : MIDIOut()
{
    for (size_t i = 0; i < given.size() && i < MaxPorts; ++i) {
        devices[i] = given[i].get();
        if (given[i])
            owned.push_back(std::move(given[i]));
    }
}

MIDIOut::~MIDIOut()
{
    AutoLock hold(this);
    devices.fill(nullptr);
    owned.clear();
}

void MIDIOut::Fail(int port, const std::string& why)
{
    openFailed = true;
    failureDetails.push_back(PortName(port) + ": " + why);
}

const std::string& MIDIOut::DeviceName(int port) const
{
    static const std::string none;
    return IsOpen(port) ? deviceNames[port] : none;
}

bool MIDIOut::NoteDrop(int port, const std::string& what)
{
    if (dropNoted[port])
        return false;
    dropNoted[port] = true;
    dropDetails.push_back(
        PortName(port) + (deviceNames[port].empty() ? "" : " (" + deviceNames[port] + ")") + ": " + what);
    return true;
}

void MIDIOut::ReportDrop()
{
    if (DeviceFailureReporter* reporter = failureReporter.load())
        reporter->ReportDeviceFailure(DeviceMessages::MidiOutMessageDropped);
}

std::vector<std::string> MIDIOut::DropDetails() const
{
    AutoLock hold(const_cast<MIDIOut*>(this));
    return dropDetails;
}

void MIDIOut::ShortMsg(int track, int port, uint32_t message)
{
    if (track == 0 || !IsOpen(port))
        return;
    bool first = false;
    {
        AutoLock hold(this);
        devices[port]->SendShort(message);
        if (devices[port]->TakeLost() > 0)
            first = NoteDrop(port, "the device lost a message (its queue stayed full)");
    }
    if (first)
        ReportDrop();
}

void MIDIOut::LongMsg(int track, int port, const uint8_t* bytes, int length)
{
    if (track == 0 || !IsOpen(port) || length <= 0 || length >= LongBufferSize || !bytes)
        return;
    bool first = false;
    {
        AutoLock hold(this);
        std::memcpy(longBuffer.get(), bytes, static_cast<size_t>(length));
        // Devices take one complete message per send; every send has handed the
        // bytes over (copied or played) when it returns, so the buffer is free
        // for the next call once the lock is released. A message longer than the
        // device carries is not handed to it (it would lose it unannounced).
        MidiOutputDevice* device = devices[port];
        const size_t limit = device->MessageLimit();
        size_t oversized = 0;
        MidiMessage::ForEachMessage(
            longBuffer.get(), static_cast<size_t>(length), [&](const uint8_t* message, size_t size) {
                if (size > limit)
                    oversized = std::max(oversized, size);
                else
                    device->SendMessage(message, size);
            });
        if (oversized > 0)
            first = NoteDrop(port,
                "a message of " + std::to_string(oversized) + " bytes was dropped: the device carries at most "
                    + std::to_string(limit));
        if (device->TakeLost() > 0)
            first |= NoteDrop(port, "the device lost a message (its queue stayed full)");
    }
    if (first)
        ReportDrop();
}
