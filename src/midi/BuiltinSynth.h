#pragma once
#include "midi/MidiOutputDevice.h"
#include "midi/MidiPortOptions.h"
#include <memory>
#include <string>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

// The built-in General MIDI synthesizer behind output id -1 ("Midi Mapper"):
// FluidSynth with a SoundFont, playing through an audio driver.
class BuiltinSynth : public MidiOutputDevice {
public:
    static constexpr const char* DefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
    static constexpr const char* FallbackSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

    // Null when the SoundFont does not load or the audio output does not open;
    // `error` (if given) then says why.
    static std::unique_ptr<BuiltinSynth> Open(const SynthOptions& options, std::string* error = nullptr);
    // The SoundFont a synth with these options loads.
    static std::string SoundFontPath(const SynthOptions& options);
    ~BuiltinSynth() override;
    BuiltinSynth(const BuiltinSynth&) = delete;
    BuiltinSynth& operator=(const BuiltinSynth&) = delete;

    void SendShort(uint32_t message) override;
    // Exclusive messages go to FluidSynth's handler (GM, GS and XG resets,
    // tuning, GS drum parts); master volume (F0 7F dd 04 01 ll mm F7) scales
    // the output gain here, since FluidSynth does not take it.
    void SendMessage(const uint8_t* bytes, size_t length) override;

    // The gain in force: the configured gain times the master volume.
    double Gain() const;

private:
    BuiltinSynth() = default;
    void SetMasterVolume(unsigned volume14);

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    double baseGain = 0.2;
};
