#pragma once
// Reads the header and splits the track blocks of an RCP/R36 or G18/G36 song image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "rcpcv/RcpSong.h"

namespace rcpcv {

class RcpParser {
public:
    static constexpr std::size_t RcpHeaderSize = 0x586;
    static constexpr std::size_t G36HeaderSize = 0xC98;
    static constexpr std::size_t RcpTrackHeaderSize = 0x2C;
    static constexpr std::size_t G36TrackHeaderSize = 0x2E;

    // Returns the song, or nothing when the image is not a complete Recomposer header
    // (error says why). Damaged track data ends the track list early instead of failing.
    static std::optional<RcpSong> Parse(const uint8_t* data, std::size_t size, std::string* error);

private:
    static void ParseRcpHeader(const uint8_t* d, RcpSong& song);
    static void ParseG36Header(const uint8_t* d, RcpSong& song);
    static void ParseTracks(const uint8_t* data, std::size_t size, std::size_t start, RcpSong& song);
};

} // namespace rcpcv
