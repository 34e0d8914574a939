#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

// Chord naming for the play monitor: which chords the sounding keys form, with
// their roots spelled and coloured by the key in force. The text uses the
// monitor font's codes: 16-31 switch the colour of what follows (see
// MonitorColour), 0x80 sharp, 0x81 flat, 0x82 triangle (major seventh), 0x83
// a two-digit 11 and 0x84 a two-digit 13.
namespace Chords {
constexpr char Sharp = '\x80';
constexpr char Flat = '\x81';
constexpr char Triangle = '\x82';
constexpr char Eleven = '\x83';
constexpr char Thirteen = '\x84';

// The first colour code and the colour set at the start of every chord text.
constexpr int FirstColourCode = 16;
constexpr int LastColourCode = 31;
constexpr int White = 16;
constexpr int Black = 24;

// 0x00RRGGBB of colour code 16-31; black for any other code.
uint32_t MonitorColour(int code);

// The pitch classes among 128 per-key values (a value other than 0 counts) and
// the pitch class of the lowest such key (-1 when none).
struct PitchClasses {
    std::array<bool, 12> present {};
    int bass = -1;
    friend bool operator==(const PitchClasses&, const PitchClasses&) = default;
};
PitchClasses CollectPitchClasses(std::span<const int32_t, 128> values);

// The tonic pitch class of key code k (C major 0, G major 7, ..., A minor 9).
int KeyTonic(uint32_t key);
// The spelling of pitch class `pitch` for key code k; nameSet chooses the
// spelling of key code 0 (0-4, by the chord's name set).
std::string RootName(int pitch, uint32_t key, int nameSet);
} // namespace Chords

// Every chord the pitch classes form, as the monitor shows them: colour code 16,
// then per chord its colour code, root, name, "(" tensions ")" when it has
// tensions, and one space; chords without tensions come first. Fewer than two
// pitch classes name no chord (the text is the colour code alone).
std::string NameChords(const Chords::PitchClasses& pitches, uint32_t key);
// The same for 128 per-key values (note flags or sounding counts).
std::string NameChords(std::span<const int32_t, 128> values, uint32_t key);

// The chord gadgets' memory: the pitch classes and the key last named, so a
// refresh with the same keys sounding does no work.
class ChordNamer {
public:
    // True when the text changed because other pitch classes (or another key) are in force.
    bool Update(std::span<const int32_t, 128> values, uint32_t key);
    const std::string& Text() const { return text; }
    void Reset();

private:
    Chords::PitchClasses stored;
    uint32_t storedKey = 0;
    std::string text = std::string(1, static_cast<char>(Chords::White));
};
