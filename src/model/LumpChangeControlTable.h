#pragma once
#include <array>
#include <cstdint>

// The value range of each control number (0-255) of a track's instrument
// module, in display units: raw value = display value + offset. The
// application fills it from the module's control definitions.
struct LumpChangeControlRange {
    int32_t minimum = 0;
    int32_t maximum = 127;
    int32_t offset = 0;
};

struct LumpChangeControlTable {
    std::array<LumpChangeControlRange, 256> controls {};
};
