#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Track modes.
inline constexpr uint8_t TRACK_MELODY = 0;
inline constexpr uint8_t TRACK_RHYTHM = 1;
inline constexpr uint8_t TRACK_SFX = 2;

// A track's header, a 128-byte little-endian record in the song file.
struct VDLTrackHeader {
    static constexpr size_t RecordSize = 128;
    static constexpr size_t NameSize = 64;

    uint32_t recordSize = 0;              // 0: size of the track's file record, header included
    std::array<uint8_t, 12> reserved1 {}; // 4
    uint8_t mode = 0;                     // 16: 0 Melody, 1 Rhythm, 2 SFX
    uint8_t port = 0;                     // 17: output port 0-3 (A-D)
    uint8_t channel = 0;                  // 18: MIDI channel 0-15; 16 or more (255) sends nothing
    int8_t keyShift = 0;                  // 19: semitones; -1 (0xFF) means no shift
    int8_t stepShift = 0;                 // 20: ticks added to event times when played
    int8_t velocityShift = 0;             // 21: -1 (0xFF) means no shift
    std::array<uint8_t, 10> reserved2 {}; // 22
    uint8_t module = 0;                   // 32: instrument module table number
    uint8_t drumBankMsb = 0;              // 33
    uint8_t drumBankLsb = 0;              // 34
    uint8_t drumProgram = 0;              // 35
    std::array<uint8_t, 28> reserved3 {}; // 36
    std::array<char, NameSize> name {};   // 64: NUL-terminated track title

    // Fill bytes [first, first + count) of the record form with value
    // (e.g. bytes 16-63 = 255 when a track is cleared or imported).
    void FillBytes(size_t first, size_t count, uint8_t value);

    std::string_view Name() const;       // at most 63 bytes
    void SetName(std::string_view text); // cut to 63 bytes on a CP932 character boundary

    // Field by field; both need at least RecordSize bytes (std::out_of_range otherwise).
    void WriteTo(std::span<uint8_t> bytes) const;
    void ReadFrom(std::span<const uint8_t> bytes);
    std::array<uint8_t, RecordSize> ToBytes() const;

    friend bool operator==(const VDLTrackHeader&, const VDLTrackHeader&) = default;
};
