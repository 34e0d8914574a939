#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class FileSource;
class SettingsStore;

// The user's settings. Member names are the names of their settings values; the
// user gauges come from vardel.ini next to the executable, which is never written.
class Config {
public:
    struct UserGauge {
        std::string Title; // CP932, as vardel.ini holds it
        int32_t Min = 0;
        int32_t Max = 127;
        int32_t Offset = 0;  // subtracted from the control value before it is shown
        int32_t Control = 0; // control number 0-255
    };
    static constexpr int kHistorySize = 10;
    static constexpr int kHistoryCommand = 20000; // menu commands 20000-20009

    // Output device of port A-D: -2 none, -1 the built-in synth ("Midi Mapper"), n >= 0 device n.
    int32_t PORTA = -1;
    int32_t PORTB = -2;
    int32_t PORTC = -2;
    int32_t PORTD = -2;
    int32_t noanime = 0;
    std::array<std::string, kHistorySize> History; // most recent first; "" = empty slot
    int32_t DefaultModule = 35;
    int32_t inport = 0; // -1 none, n >= 0 input device n
    int32_t inmask = 0x17F;
    int32_t inch = 0; // 0-15, shown 1-16
    bool inthru = true;
    int32_t metro1 = 22; // metronome note of the first beat
    int32_t metro2 = 21; // metronome note of the other beats
    std::array<UserGauge, 2> UserGauges;

    // Device names stored beside the numbers: device numbers move when devices are
    // plugged in, so ports are reopened by name first. "" = no name stored.
    std::string PORTAName, PORTBName, PORTCName, PORTDName;
    std::string inportName;
    // MIDI API of the device lists: "alsa", "jack", or "" for the automatic choice.
    std::string MidiApi;
    // SoundFont of the built-in synth; "" = DefaultSoundFont().
    std::string SoundFont;
    // FluidSynth audio driver; "" = FluidSynth's default.
    std::string AudioDriver;
    // Minutes between autosaves of a modified song; 0 = no autosave.
    int32_t AutosaveMinutes = 2;
    // Interface language: "system" (Japanese on a Japanese locale, English
    // otherwise), "ja" or "en"; read at start-up.
    std::string Language = "system";

    Config();

    // Reads every settings value (a missing one keeps its default), then the user
    // gauges from the INI file at iniPath.
    void LoadSettings(const SettingsStore& store, const std::string& iniPath, FileSource* files = nullptr);
    // Writes every settings value except "MainFrame"; never writes the INI file.
    void SaveSettings(SettingsStore& store) const;
    // Puts a path first in the history, removing an entry equal to it ignoring
    // letter case; the oldest entry falls off the end.
    void AddToHistory(const std::string& path);

    struct HistoryMenuItem {
        int command;      // 20000 + j
        std::string text; // "&j." followed by the path
    };
    // The File menu's history items, one per non-empty entry, in order.
    std::vector<HistoryMenuItem> HistoryMenu() const;

    // Port i (0-3 = A-D): its device number and stored device name.
    int32_t& PortDevice(int port);
    int32_t PortDevice(int port) const;
    std::string& PortName(int port);
    const std::string& PortName(int port) const;

    // The SoundFont to load: SoundFont when set, else DefaultSoundFont().
    std::string SoundFontPath() const;
    // /usr/share/sounds/sf2/default-GM.sf2 when it exists, else TimGM6mb.sf2 there.
    static std::string DefaultSoundFont();
    // vardel.ini in the executable's directory.
    static std::string DefaultIniPath();

private:
    void LoadUserGauges(const std::string& iniPath, FileSource* files);
};
