#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The definition of one control number (0-255) of an instrument module. Values
// are raw (what an EVENT_CC stores and sends) = display value + value_offset.
struct VirtualControl {
    std::string name;      // identifier name; shown when dispname is empty
    std::string dispname;  // name shown in event lists and dialogs
    int32_t value = 0;     // initial raw value, -1 = nothing to show
    int32_t value_min = 0; // display units
    int32_t value_max = 127;
    int32_t value_offset = 0;
    std::string gate_name;  // caption of P2 (the event's gate); empty = no P2
    std::string value_name; // caption of P1 (the event's value)
    int32_t gate = 0;
    int32_t gate_min = 0;
    int32_t gate_max = 127;
    int32_t gate_offset = 0;
    std::vector<uint8_t> data; // compiled data template; empty = sends nothing
    std::string value_table;   // name of a VirtualTable naming the raw values
    uint32_t color = 0;        // 0x00BBGGRR

    const std::string& DisplayName() const { return dispname.empty() ? name : dispname; }
    int32_t RawMin() const { return value_min + value_offset; }
    int32_t RawMax() const { return value_max + value_offset; }
};
