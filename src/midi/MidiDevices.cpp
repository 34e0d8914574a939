#include "midi/MidiDevices.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <type_traits>

namespace MidiDevices {
namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool ParseApi(const std::string& text, RtMidi::Api& api)
{
    const std::string name = Lower(text);
    if (name == "alsa") {
        api = RtMidi::LINUX_ALSA;
        return true;
    }
    if (name == "jack") {
        api = RtMidi::UNIX_JACK;
        return true;
    }
    return false;
}

void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

void NoteAnyError(RtMidiError::Type type, const std::string&, void* failed)
{
    if (type != RtMidiError::DEBUG_WARNING)
        *static_cast<bool*>(failed) = true;
}

// Makes the object connect its client to the MIDI system and tells whether
// it did. RtMidi's JACK backend connects lazily (on the first port count, or
// in an input's constructor), reports a failed connect only as a warning and
// would then register its ports on a null client: such an object must not
// open a port.
template <class Port>
bool Connects(Port& port)
{
    bool failed = false;
    port.setErrorCallback(NoteAnyError, &failed);
    (void)port.getPortCount();
    port.setErrorCallback(IgnoreError, nullptr);
    return !failed;
}

bool AlsaSequencerOpens()
{
    try {
        RtMidiOut probe(RtMidi::LINUX_ALSA, "Vardel probe");
        return true;
    } catch (const RtMidiError&) {
        return false;
    }
}

bool JackServerRuns()
{
    try {
        RtMidiOut probe(RtMidi::UNIX_JACK, "Vardel probe");
        return Connects(probe);
    } catch (const RtMidiError&) {
        return false;
    }
}

// "Midi Through:Midi Through Port-0 14:0" -> "Midi Through:Midi Through Port-0"
std::string WithoutAlsaAddress(const std::string& name)
{
    static const std::regex address(R"( [0-9]+:[0-9]+$)");
    return std::regex_replace(name, address, "");
}

template <class Port>
std::vector<std::string> Names(RtMidi::Api api, const char* client)
{
    std::vector<std::string> names;
    std::unique_ptr<Port> port;
    if constexpr (std::is_same_v<Port, RtMidiOut>)
        port = NewOut(api, client);
    else
        port = NewIn(api, client);
    if (!port)
        return names;
    const unsigned count = port->getPortCount();
    for (unsigned i = 0; i < count; ++i)
        names.push_back(port->getPortName(i));
    return names;
}

} // namespace

RtMidi::Api ChooseApi(const std::string& setting)
{
    RtMidi::Api api;
    if (const char* environment = std::getenv("VARDEL_MIDI_API"); environment && ParseApi(environment, api))
        return api;
    if (ParseApi(setting, api))
        return api;
    if (!AlsaSequencerOpens() && JackServerRuns())
        return RtMidi::UNIX_JACK;
    return RtMidi::LINUX_ALSA;
}

std::string ApiName(RtMidi::Api api) { return api == RtMidi::UNIX_JACK ? "jack" : "alsa"; }

std::vector<std::string> OutputNames(RtMidi::Api api) { return Names<RtMidiOut>(api, "Vardel list"); }

std::vector<std::string> InputNames(RtMidi::Api api) { return Names<RtMidiIn>(api, "Vardel list"); }

int Resolve(const MidiDeviceChoice& choice, const std::vector<std::string>& names)
{
    if (!choice.name.empty()) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == choice.name)
                return static_cast<int>(i);
        const std::string wanted = WithoutAlsaAddress(choice.name);
        for (size_t i = 0; i < names.size(); ++i)
            if (WithoutAlsaAddress(names[i]) == wanted)
                return static_cast<int>(i);
    }
    if (choice.id >= 0 && static_cast<size_t>(choice.id) < names.size())
        return choice.id;
    return -1;
}

std::unique_ptr<RtMidiOut> NewOut(RtMidi::Api api, const std::string& clientName)
{
    try {
        auto port = std::make_unique<RtMidiOut>(api, clientName);
        if (!Connects(*port))
            return nullptr;
        return port;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::unique_ptr<RtMidiIn> NewIn(RtMidi::Api api, const std::string& clientName)
{
    try {
        // A deep queue: the callback is used, but RtMidi sizes its buffers by it.
        auto port = std::make_unique<RtMidiIn>(api, clientName, 1024);
        if (!Connects(*port))
            return nullptr;
        return port;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

} // namespace MidiDevices
