#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the devices need from the settings; the application fills it from its
// settings object, tests fill it by hand.

// The built-in synthesizer behind output id -1 ("Midi Mapper").
struct SynthOptions {
    // SoundFont file; empty: the system's General MIDI SoundFont.
    std::string soundFont;
    // FluidSynth audio driver ("alsa", "jack", "pulseaudio", "file", ...); empty: FluidSynth's default.
    std::string audioDriver;
    // Further FluidSynth settings as name/value ("audio.file.name", "synth.gain", ...).
    std::vector<std::pair<std::string, std::string>> settings;
};

// One device choice: the number of the settings and the name stored beside it.
// Numbers move when devices are plugged in, so the name is tried first.
struct MidiDeviceChoice {
    int32_t id = -2;
    std::string name;
};

struct MidiOutOptions {
    // "alsa", "jack" or empty (the environment's VARDEL_MIDI_API, else chosen by what runs).
    std::string api;
    // PORTA..PORTD: -2 none, -1 the built-in synthesizer, n >= 0 output device n. At most 16.
    std::vector<MidiDeviceChoice> ports;
    SynthOptions synth;
    // The MIDI client name: the program's one JACK client, or the prefix of
    // the per-port clients of the other systems.
    std::string clientName = "Vardel";
    // Through JACK, RtMidi's per-port clients instead of the program's own
    // frame-accurate client (kept for comparisons and the tests of that path).
    bool rtMidiJack = false;
};

struct MidiInOptions {
    std::string api;
    // -1 none, n >= 0 input device n.
    MidiDeviceChoice device {-1, {}};
    // Through JACK the input port joins the program's one client of this
    // name; elsewhere the client is this name and " MIDI IN".
    std::string clientName = "Vardel";
    // Through JACK, RtMidi's client instead of the program's own, whose
    // port stamps each message with the time of its frame.
    bool rtMidiJack = false;
};
