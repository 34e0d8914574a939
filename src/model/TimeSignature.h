#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// One conductor entry: the time signature, key and marker text that apply from
// a measure on. The song file stores it as an 80-byte little-endian record.
struct TimeSignature {
    static constexpr size_t RecordSize = 80;
    static constexpr size_t MarkSize = 64;

    uint16_t measure = 0;                // first measure to which the entry applies
    uint8_t numerator = 4;               // beats per measure
    uint8_t denominator = 4;             // note value of a beat as the plain number (1, 2, 4, 8, 16)
    uint8_t key = 0;                     // key code 0-31, see KeyName
    std::array<uint8_t, 11> reserved {}; // copied along with the entry
    std::array<char, MarkSize> mark {};  // NUL-terminated marker text (CP932 bytes)

    // Ticks in one measure of this entry at the given resolution (ticks per
    // quarter): numerator * (resolution * 4) / denominator. A numerator or
    // denominator of 0 is taken as 4/4, and the result is at least 1 tick, so a
    // broken entry can never stop a walk over the measures.
    uint32_t MeasureLength(uint32_t resolution) const;
    // Ticks in one beat: resolution * 4 / denominator (denominator 0 taken as 4), at least 1.
    uint32_t BeatLength(uint32_t resolution) const;
    // True when numerator and denominator are nonzero.
    bool IsValid() const { return numerator != 0 && denominator != 0; }

    std::string_view Mark() const; // up to the NUL, at most 63 bytes
    // Store text cut to 63 bytes on a CP932 character boundary.
    void SetMark(std::string_view text);

    // measure at 0, numerator 2, denominator 3, key 4, reserved 5-15, mark 16-79.
    // Both need at least RecordSize bytes (std::out_of_range otherwise).
    void WriteTo(std::span<uint8_t> bytes) const;
    void ReadFrom(std::span<const uint8_t> bytes);

    friend bool operator==(const TimeSignature&, const TimeSignature&) = default;
};

// The 32 key names, in the order of the key selector.
extern const std::array<const char*, 32> KeyNames;
// The key's name, or "?" for a code above 31.
const char* KeyName(uint32_t keyCode);
