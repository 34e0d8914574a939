/*
 * Plays MIDI messages through FluidSynth and keeps the master volume itself as a factor on the
 * output gain. Open creates the settings, the synth, the SoundFont and the audio driver in that
 * order, because each needs the one before, and the destructor takes them down in reverse. Short
 * messages are unpacked into single FluidSynth calls. Exclusive messages are first searched for a
 * master volume, which ends there; the others go on to FluidSynth, and a reset among them also
 * restores the full volume.
 */
#include "midi/BuiltinSynth.h"
#include <cstdlib>
#include "midi/FluidSynthLibrary.h"
#include <unistd.h>

namespace {

// Expects the F0 and F7 ends to be checked by the caller. The device number and the GS checksum
// are not compared, so a reset to any device counts.
bool IsReset(const uint8_t* bytes, size_t length)
{
    // GM System On: F0 7E dd 09 01 F7
    if (length == 6 && bytes[1] == 0x7E && bytes[3] == 0x09 && bytes[4] == 0x01)
        return true;
    // GS Reset: F0 41 dd 42 12 40 00 7F 00 41 F7
    if (length == 11 && bytes[1] == 0x41 && bytes[3] == 0x42 && bytes[4] == 0x12 && bytes[5] == 0x40 && bytes[6] == 0x00
        && bytes[7] == 0x7F)
        return true;
    // XG System On: F0 43 1n 4C 00 00 7E 00 F7
    if (length == 9 && bytes[1] == 0x43 && (bytes[2] & 0xF0) == 0x10 && bytes[3] == 0x4C && bytes[4] == 0x00
        && bytes[5] == 0x00 && bytes[6] == 0x7E)
        return true;
    return false;
}

bool Apply(fluid_settings_t* settings, const std::string& name, const std::string& value)
{
    // The options carry each value as text, so the type FluidSynth reports for the name picks the
    // conversion. A name it does not know has no type and ends in false.
    switch (fluid_settings_get_type(settings, name.c_str())) {
    case FLUID_NUM_TYPE:
        return fluid_settings_setnum(settings, name.c_str(), std::atof(value.c_str())) == FLUID_OK;
    case FLUID_INT_TYPE:
        return fluid_settings_setint(settings, name.c_str(), std::atoi(value.c_str())) == FLUID_OK;
    case FLUID_STR_TYPE:
        return fluid_settings_setstr(settings, name.c_str(), value.c_str()) == FLUID_OK;
    default:
        return false;
    }
}

} // namespace

std::string BuiltinSynth::SoundFontPath(const SynthOptions& options)
{
    if (!options.soundFont.empty())
        return options.soundFont;
    if (::access(DefaultSoundFont, R_OK) == 0)
        return DefaultSoundFont;
    return FallbackSoundFont;
}

std::unique_ptr<BuiltinSynth> BuiltinSynth::Open(const SynthOptions& options, std::string* error)
{
    auto fail = [error](std::string why) -> std::unique_ptr<BuiltinSynth> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (!FluidSynthLibrary::Load())
        return fail(FluidSynthLibrary::Error());
    // From here each early return destroys this object, and the destructor deletes just the parts
    // made so far.
    std::unique_ptr<BuiltinSynth> self(new BuiltinSynth);
    self->settings = new_fluid_settings();
    if (!self->settings)
        return fail("FluidSynth settings could not be created");
    // With JACK (FluidSynth's first choice when a server runs) the synth's
    // outputs would stay unconnected and silent; the settings may override.
    fluid_settings_setint(self->settings, "audio.jack.autoconnect", 1);
    fluid_settings_setstr(self->settings, "audio.jack.id", "Vardel Midi Mapper");
    if (!options.audioDriver.empty() && !Apply(self->settings, "audio.driver", options.audioDriver))
        return fail("unknown audio driver " + options.audioDriver);
    for (const auto& [name, value] : options.settings)
        if (!Apply(self->settings, name, value))
            return fail("bad FluidSynth setting " + name + "=" + value);
    // Read after the options are applied, so that a configured synth.gain becomes the level that
    // full master volume stands for.
    fluid_settings_getnum(self->settings, "synth.gain", &self->baseGain);

    self->synth = new_fluid_synth(self->settings);
    if (!self->synth)
        return fail("FluidSynth synthesizer could not be created");
    const std::string soundFont = SoundFontPath(options);
    // The 1 makes the channels pick their presets anew from the font just loaded.
    if (fluid_synth_sfload(self->synth, soundFont.c_str(), 1) == FLUID_FAILED)
        return fail("SoundFont " + soundFont + " did not load");
    // Comes last because the driver starts asking the synth for audio as soon as it exists.
    self->driver = new_fluid_audio_driver(self->settings, self->synth);
    if (!self->driver)
        return fail("the audio output did not open");
    return self;
}

BuiltinSynth::~BuiltinSynth()
{
    // The driver goes first: its thread renders from the synth, and the synth in turn uses the
    // settings.
    if (driver)
        delete_fluid_audio_driver(driver);
    if (synth)
        delete_fluid_synth(synth);
    if (settings)
        delete_fluid_settings(settings);
}

void BuiltinSynth::SendShort(uint32_t message)
{
    const int status = message & 0xFF;
    const int channel = status & 0x0F;
    const int data1 = (message >> 8) & 0x7F;
    const int data2 = (message >> 16) & 0x7F;
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        // MIDI lets a note-on with velocity 0 stand for a release, as running status makes that
        // shorter to send.
        if (data2 == 0)
            fluid_synth_noteoff(synth, channel, data1);
        else
            fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        // Two 7-bit halves, low one first: data1 0 and data2 64 give 8192, the centre position.
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        if (status == 0xFF) {
            fluid_synth_system_reset(synth);
            // The gain is set outside the channel state, so a reset has to put it back to full
            // separately.
            SetMasterVolume(16383);
        }
        break;
    }
}

void BuiltinSynth::SendMessage(const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return;
    if (bytes[0] != 0xF0) {
        // Packs the bytes as SendShort expects them, status lowest: 90 3C 64 becomes 0x643C90.
        // Absent data bytes count as 0, and anything longer than three bytes is dropped.
        if (length <= 3)
            SendShort(bytes[0] | (length > 1 ? bytes[1] << 8 : 0) | (length > 2 ? bytes[2] << 16 : 0));
        return;
    }
    if (length < 3 || bytes[length - 1] != 0xF7)
        return;
    // Universal realtime master volume: F0 7F dd 04 01 ll mm F7 (14 bits, LSB first).
    if (length == 8 && bytes[1] == 0x7F && bytes[3] == 0x04 && bytes[4] == 0x01) {
        SetMasterVolume(bytes[5] | (bytes[6] << 7));
        return;
    }
    // GS master volume: F0 41 dd 42 12 40 00 04 vv sum F7 (vv 0-127).
    if (length == 11 && bytes[1] == 0x41 && bytes[3] == 0x42 && bytes[4] == 0x12 && bytes[5] == 0x40 && bytes[6] == 0x00
        && bytes[7] == 0x04) {
        // Stretches 7 bits to the 14-bit scale: 127 gives 16383 and 64 gives 8256.
        SetMasterVolume(bytes[8] * 16383u / 127u);
        return;
    }
    // XG master volume: F0 43 1n 4C 00 00 04 vv F7 (vv 0-127).
    if (length == 9 && bytes[1] == 0x43 && (bytes[2] & 0xF0) == 0x10 && bytes[3] == 0x4C && bytes[4] == 0x00
        && bytes[5] == 0x00 && bytes[6] == 0x04) {
        SetMasterVolume(bytes[7] * 16383u / 127u);
        return;
    }
    if (IsReset(bytes, length))
        SetMasterVolume(16383);
    // FluidSynth wants the body without F0 and F7, hence the start at 1 and the length less 2; the
    // check above leaves at least one byte.
    fluid_synth_sysex(
        synth, reinterpret_cast<const char*>(bytes + 1), static_cast<int>(length - 2), nullptr, nullptr, nullptr, 0);
}

void BuiltinSynth::SetMasterVolume(unsigned volume14)
{
    // Computed from baseGain each time, so repeated volume messages do not multiply up: with 0.2,
    // volume 8192 gives about 0.1.
    fluid_synth_set_gain(synth, static_cast<float>(baseGain * volume14 / 16383.0));
}

double BuiltinSynth::Gain() const { return fluid_synth_get_gain(synth); }
