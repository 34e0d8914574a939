#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One line of an instrument list file. Kinds: 'M' program name, 'P' bank map
// name, 'D' drum set, 'N' drum note name; other letters are kept and ignored.
struct InstrumentEntry {
    static constexpr size_t kNameBytes = 26;
    char kind = 0;
    uint8_t lsb = 0;     // bank select LSB (controller 32)
    uint8_t msb = 0;     // bank select MSB (controller 0)
    uint8_t program = 0; // 0-based
    uint8_t note = 0;    // key number
    std::string name;    // CP932, at most kNameBytes bytes
};
