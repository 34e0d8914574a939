#pragma once
// A parsed Recomposer song: header values and the tracks with their decoded records.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rcpcv/RcpRecord.h"

namespace rcpcv {

struct RcpTrack {
    int number = 0;          // track number byte (informational; file order counts)
    uint8_t rhythm = 0;      // rhythm display flag; no effect on the music
    uint8_t channelByte = 0; // 00-0F port A, 10-1F port B, anything else = no output
    uint8_t keyByte = 0;     // K#+: 7-bit signed offset, bit 7 = no transposition
    int stPlus = 0;          // start offset in ticks (signedness already resolved)
    uint8_t stPlusByte = 0;
    uint8_t mode = 0;    // bit 0 = muted
    std::string comment; // Shift_JIS, trimmed
    std::vector<RcpRecord> records;

    bool Muted() const { return (mode & 0x01) != 0; }
    bool TransposeEnabled() const { return (keyByte & 0x80) == 0; }
    int KeyOffset() const { return (keyByte & 0x40) ? static_cast<int>(keyByte & 0x7F) - 128 : keyByte & 0x3F; }
};

struct RcpSong {
    RecordLayout layout = RecordLayout::Four;
    bool oldFile = false;          // RCP with track-count byte 0 (Recomposer 2.3a and older)
    std::string title;             // Shift_JIS, trimmed
    std::vector<std::string> memo; // memo lines, trimmed, trailing empty lines dropped
    int timebase = 48;             // ticks per quarter note
    int tempo = 120;               // header tempo in BPM
    int numerator = 4;
    int denominator = 4;
    uint8_t key = 0;  // key code (bits 0-2 count, bit 3 flats, bit 4 minor)
    int playBias = 0; // global transpose for tracks whose K#+ is not OFF
    int declaredTracks = 18;
    std::string cm6File;
    std::string gsdFile;
    std::string gsdFile2;
    std::array<std::string, 8> userExclusiveName;
    std::array<std::vector<uint8_t>, 8> userExclusive; // raw data area of each entry
    std::vector<RcpTrack> tracks;
    std::vector<std::string> warnings;
};

} // namespace rcpcv
