#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The song header, a 768-byte little-endian record in the song file.
struct VDLHeader {
    static constexpr size_t RecordSize = 768;
    static constexpr size_t TextSize = 128;
    static constexpr std::string_view Magic = "VRDL0101";

    std::array<char, 8> magic {};            // 0: "VRDL0101", no terminator
    uint16_t resolution = 0;                 // 8: ticks per quarter note
    uint16_t trackCount = 0;                 // 10: tracks in use, at most 63
    uint16_t wrdTrack = 0;                   // 12: track read by the WRD export
    std::array<uint8_t, 242> reserved1 {};   // 14
    std::array<char, TextSize> title {};     // 256: NUL-terminated
    std::array<char, TextSize> copyright {}; // 384: NUL-terminated
    int32_t conductorOffset = 0;             // 512: file offset of the conductor block, 0 = none
    std::array<uint8_t, 252> reserved2 {};   // 516

    // All 768 bytes zero.
    void Zero() { *this = VDLHeader(); }
    void SetMagic();
    bool HasMagic() const; // compared without regard to letter case

    // Up to the first NUL, at most 127 bytes (a field without NUL is cut there too).
    std::string_view Title() const;
    std::string_view Copyright() const;
    // Store CP932 text cut to 127 bytes on a character boundary.
    void SetTitle(std::string_view text);
    void SetCopyright(std::string_view text);

    // Field by field; both need at least RecordSize bytes (std::out_of_range otherwise).
    void WriteTo(std::span<uint8_t> bytes) const;
    void ReadFrom(std::span<const uint8_t> bytes);
    std::array<uint8_t, RecordSize> ToBytes() const;

    friend bool operator==(const VDLHeader&, const VDLHeader&) = default;
};

// Text field helpers shared by the header records.
namespace HeaderText {
// The bytes before the first NUL, bounded by the field (reserving the terminator byte).
std::string_view Read(std::span<const char> field);
// Zero the field and copy text cut to field size - 1 on a CP932 character boundary.
void Write(std::span<char> field, std::string_view text);
} // namespace HeaderText
