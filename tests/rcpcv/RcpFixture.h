#pragma once
// Builds Recomposer song images byte by byte for the fixtures: a standard header and
// tracks whose records are written as hex text ("3C 30 28 64, FD, FE").

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rcpcv_test {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text); // "41 10 F7" -> bytes

struct TrackDef {
    uint8_t channel = 0;
    uint8_t key = 0;
    uint8_t st = 0;
    uint8_t mode = 0;
    std::string records; // comma separated; "FD" / "FE" alone expand to the filler forms
    std::string comment;
};

struct SongDef {
    bool g36 = false;
    int timebase = 48;
    int tempo = 120;
    int numerator = 4;
    int denominator = 4;
    uint8_t key = 0;
    int8_t bias = 0;
    int trackCount = 18;                      // header value (RCP byte 0x1E6 / G36 word 0x208)
    int tracksWritten = -1;                   // -1 = trackCount (or 18 when the byte is 0)
    std::array<std::string, 8> userExclusive; // template hex; empty = all F7
    std::vector<TrackDef> tracks;             // tracks 1..k; the others are empty, channel OFF
};

Bytes Song(const SongDef& def);
Bytes Records(const std::string& text, bool g36);
// One track block with the given records (length field computed, or forced).
Bytes Track(const TrackDef& def, bool g36, int64_t forcedLength = -1, int number = 1);
Bytes Header(const SongDef& def);

} // namespace rcpcv_test
