#pragma once
// Converts a Recomposer song image (RCP/R36 or G18/G36) into a format-1 Standard MIDI File.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rcpcv/ConvertOptions.h"

namespace rcpcv {

struct ConvertResult {
    bool ok = false;
    std::vector<uint8_t> smf;
    std::string error;                 // why the conversion failed
    std::vector<std::string> warnings; // what was dropped, repaired or guarded
};

class RcpConverter {
public:
    // SMF tracks the program's songs hold besides the conductor.
    static constexpr std::size_t MaxMusicTracks = 62;

    static ConvertResult Convert(const uint8_t* data, std::size_t size, const ConvertOptions& options = {});
};

} // namespace rcpcv
