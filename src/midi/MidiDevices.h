#pragma once
#include "midi/MidiPortOptions.h"
#include <memory>
#include <rtmidi/RtMidi.h>
#include <string>
#include <vector>

// The MIDI system the ports live in, and its devices in device order.
namespace MidiDevices {

// The output id of the built-in synthesizer and its name in device lists.
constexpr int32_t MidiMapperId = -1;
constexpr int32_t NoDeviceId = -2;
inline const char* const MidiMapperName = "Midi Mapper";

// The API to use: the environment's VARDEL_MIDI_API ("alsa" or "jack", any
// case) when set, so a session can be pointed at JACK without touching the
// settings; else `setting`; else ALSA, or JACK when the ALSA sequencer cannot
// be opened and a JACK server runs.
RtMidi::Api ChooseApi(const std::string& setting);
std::string ApiName(RtMidi::Api api);

// Output devices (MIDI destinations) and input devices (MIDI sources) of the
// API, index = device id. Empty when the MIDI system is not available.
std::vector<std::string> OutputNames(RtMidi::Api api);
std::vector<std::string> InputNames(RtMidi::Api api);

// The index of `choice` among `names`: the stored name first (exactly, then
// without the client:port numbers ALSA appends, which move), then the number.
// -1 when neither names a device.
int Resolve(const MidiDeviceChoice& choice, const std::vector<std::string>& names);

// An RtMidi object whose client has connected to the MIDI system, with its
// errors swallowed instead of thrown or printed (owners that care set their own
// error callback). Null when the API cannot be opened or the client does not
// connect (no JACK server), so no port is ever opened on a missing client.
std::unique_ptr<RtMidiOut> NewOut(RtMidi::Api api, const std::string& clientName);
std::unique_ptr<RtMidiIn> NewIn(RtMidi::Api api, const std::string& clientName);
} // namespace MidiDevices
