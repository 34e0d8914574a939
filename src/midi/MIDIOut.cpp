/*
 * Opens up to 16 output ports and routes each message to the device behind its port. The
 * constructors fill a table of plain device pointers, while a separate list owns the devices, so
 * several ports can point at one device. Sends take the object's lock, pass the bytes on and then
 * ask the device for losses. The first loss of each kind on a port is written down under the lock
 * and reported after it is released.
 */
#include "midi/MIDIOut.h"
#include "base/AutoLock.h"
#include "midi/BuiltinSynth.h"
#include "midi/JackClient.h"
#include "midi/JackOutputDevice.h"
#include "midi/MidiDevices.h"
#include "midi/MidiMessage.h"
#include "midi/RtMidiOutputDevice.h"
#include <algorithm>
#include <cstring>

namespace {
std::string PortName(int port) { return "Port " + std::string(1, static_cast<char>('A' + port)); }
} // namespace

// The other constructors delegate here, so the long-message buffer exists before any port opens,
// and the destructor runs even if their own body throws.
MIDIOut::MIDIOut() : longBuffer(new uint8_t[LongBufferSize]()) {}

MIDIOut::MIDIOut(const MidiOutOptions& options) : MIDIOut()
{
    // Choices beyond the sixteenth are ignored.
    const int count = std::min<int>(static_cast<int>(options.ports.size()), MaxPorts);
    bool anyDevice = false;
    for (int i = 0; i < count; ++i)
        anyDevice |= options.ports[i].id >= 0;
    RtMidi::Api api = RtMidi::LINUX_ALSA;
    std::vector<std::string> names;
    // The MIDI system is only asked for its devices when at least one port wants a real one; a
    // setup of synthesizer and empty ports skips this.
    if (anyDevice) {
        api = MidiDevices::ChooseApi(options.api);
        names = MidiDevices::OutputNames(api);
    }
    const bool ownJack = anyDevice && api == RtMidi::UNIX_JACK && !options.rtMidiJack;
    if (ownJack)
        OpenJack(options, count, names);
    BuiltinSynth* synth = nullptr;
    bool synthFailed = false;
    for (int i = 0; i < count; ++i) {
        const MidiDeviceChoice& choice = options.ports[i];
        // OpenJack has already opened or failed the real devices of the own client; handling them
        // again here would report a failure twice.
        if (choice.id == MidiDevices::NoDeviceId || (ownJack && choice.id >= 0))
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
                    // Remembers the failure so that later mapper ports don't try to open the
                    // synthesizer again; each still gets its own failure line.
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
        // Any negative id that gets here is neither the mapper nor an empty port, so it counts as
        // not found without a lookup.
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
        // The plain pointer and the name are taken before the move, which empties `opened` but
        // leaves the device at its address.
        devices[i] = opened.get();
        deviceNames[i] = opened->Name();
        owned.push_back(std::move(opened));
    }
}

void MIDIOut::OpenJack(const MidiOutOptions& options, int count, const std::vector<std::string>& names)
{
    // One client for every JACK port of the program; its ports are registered
    // first and connected once the client runs.
    std::string why;
    std::shared_ptr<JackClient> client = JackClient::Acquire(options.clientName, JackClient::Role::Output, &why);
    std::array<std::string, MaxPorts> destinations;
    for (int i = 0; i < count; ++i) {
        const MidiDeviceChoice& choice = options.ports[i];
        if (choice.id < 0)
            continue;
        const int index = MidiDevices::Resolve(choice, names);
        if (index < 0) {
            Fail(i,
                "no output device " + std::to_string(choice.id) + (choice.name.empty() ? "" : " (" + choice.name + ")")
                    + " in jack");
            continue;
        }
        // Without a client AddOutput is never reached, so `why` still holds the reason from
        // Acquire for every port.
        if (!client) {
            Fail(i, "output device " + names[index] + " did not open: " + why);
            continue;
        }
        if (!client->AddOutput(i, names[index], &why)) {
            Fail(i, "output device " + names[index] + " did not open: " + why);
            continue;
        }
        // A non-empty entry marks a port that was registered; the loop after Activate goes by it
        // and passes over ports that already failed.
        destinations[i] = names[index];
    }
    if (!client)
        return;
    const bool activated = client->Activate(&why);
    // Kept even when activation failed, because the destructor must still give the output role
    // back through RemoveOutputs.
    jack = std::move(client);
    for (int i = 0; i < count; ++i) {
        if (destinations[i].empty())
            continue;
        if (!activated) {
            // The client runs no cycles or the connection was refused: the
            // port is reported like a device that does not open.
            Fail(i, "output device " + destinations[i] + " did not open: " + why);
            continue;
        }
        auto device = std::make_unique<JackOutputDevice>(jack, i, destinations[i]);
        devices[i] = device.get();
        deviceNames[i] = destinations[i];
        owned.push_back(std::move(device));
    }
}

int64_t MIDIOut::LatencyUs() const { return jack ? jack->LatencyUs() : 0; }

uint64_t MIDIOut::Xruns() const { return jack ? jack->Xruns() : 0; }

uint64_t MIDIOut::JackProcessNs() const { return jack ? jack->ProcessNs() : 0; }

MIDIOut::MIDIOut(std::vector<std::unique_ptr<MidiOutputDevice>> given) : MIDIOut()
{
    // A null entry keeps its place: {a, null, b} opens ports 0 and 2 and leaves port 1 closed.
    for (size_t i = 0; i < given.size() && i < MaxPorts; ++i) {
        devices[i] = given[i].get();
        if (given[i])
            owned.push_back(std::move(given[i]));
    }
}

MIDIOut::~MIDIOut()
{
    AutoLock hold(this);
    // The table is emptied before the devices it points to are destroyed. The JACK devices hold
    // references to the client too, but `jack` keeps it alive until RemoveOutputs has run.
    devices.fill(nullptr);
    owned.clear();
    // The input may keep the client running: the ports leave it now.
    if (jack)
        jack->RemoveOutputs();
}

void MIDIOut::Fail(int port, const std::string& why)
{
    openFailed = true;
    failureDetails.push_back(PortName(port) + ": " + why);
}

const std::string& MIDIOut::DeviceName(int port) const
{
    // Gives closed ports an empty string that outlives the call, since the result is a reference.
    static const std::string none;
    return IsOpen(port) ? deviceNames[port] : none;
}

bool MIDIOut::NoteDrop(int port, DropKind kind, const std::string& what)
{
    // One bit per kind: after Oversized (1) and Lost (2) the port holds 3, so another Lost returns
    // false while a first Gone (4) is still noted.
    if (dropNoted[port] & kind)
        return false;
    dropNoted[port] |= kind;
    dropDetails.push_back(
        PortName(port) + (deviceNames[port].empty() ? "" : " (" + deviceNames[port] + ")") + ": " + what);
    return true;
}

void MIDIOut::ReportDrop()
{
    // Loaded once into a local, so setting the reporter to null from another thread cannot fall
    // between the test and the call.
    if (DeviceFailureReporter* reporter = failureReporter.load())
        reporter->ReportDeviceFailure(DeviceMessages::MidiOutMessageDropped);
}

std::vector<std::string> MIDIOut::DropDetails() const
{
    // The list is copied under the lock, as a send on another thread may be appending to it.
    AutoLock hold(const_cast<MIDIOut*>(this));
    return dropDetails;
}

void MIDIOut::ShortMsg(int track, int port, uint32_t message) { ShortMsgAt(DueNow, track, port, message); }

void MIDIOut::LongMsg(int track, int port, const uint8_t* bytes, int length)
{
    LongMsgAt(DueNow, track, port, bytes, length);
}

void MIDIOut::ShortMsgAt(int64_t dueUs, int track, int port, uint32_t message)
{
    // Messages of track 0 and of closed ports are ignored and not noted as drops.
    if (track == 0 || !IsOpen(port))
        return;
    bool first = false;
    {
        AutoLock hold(this);
        MidiOutputDevice* device = devices[port];
        device->SendShortAt(message, dueUs);
        // TakeLost also clears the device's count, so it is asked after every send; the loss found
        // may belong to an earlier message.
        if (device->TakeLost() > 0)
            first = NoteDrop(port, device->Gone() ? Gone : Lost, device->LostReason());
    }
    if (first)
        ReportDrop();
}

void MIDIOut::LongMsgAt(int64_t dueUs, int track, int port, const uint8_t* bytes, int length)
{
    // The longest accepted call is 32767 bytes. Calls turned away here leave no drop entry.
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
        // The buffer may hold several messages, each judged by itself: with a limit of 16379, one
        // of 20000 bytes is skipped while its shorter neighbours still go out. Only the largest
        // skipped size is kept for the note.
        MidiMessage::ForEachMessage(
            longBuffer.get(), static_cast<size_t>(length), [&](const uint8_t* message, size_t size) {
                if (size > limit)
                    oversized = std::max(oversized, size);
                else
                    device->SendMessageAt(message, size, dueUs);
            });
        if (oversized > 0)
            first = NoteDrop(port, Oversized,
                "a message of " + std::to_string(oversized) + " bytes was dropped: the device carries at most "
                    + std::to_string(limit));
        // One call can note both an oversized and a lost message; `|=` keeps the earlier result,
        // and the two lead to a single report.
        if (device->TakeLost() > 0)
            first |= NoteDrop(port, device->Gone() ? Gone : Lost, device->LostReason());
    }
    // The lock's scope has ended here, so the reporter may call back into this object without
    // meeting a lock held by this send.
    if (first)
        ReportDrop();
}
