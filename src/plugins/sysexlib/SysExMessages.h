#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The ready-made system exclusive messages of the library plug-in, and the data
// blocks it writes for them.
namespace SysExMessages {
constexpr uint16_t Id1 = 0x5644; // "VD"
constexpr uint16_t Id2 = 0x0001;
constexpr int32_t GroupOffset = 4; // 16-bit group id kept in the block's free bytes

struct Group {
    uint16_t id;
    const char* name;
    // Value range; min == max for messages without a value.
    uint32_t minValue;
    uint32_t maxValue;
    uint32_t defaultValue;
    // Value names for the selectable types, or null for a plain number.
    const char* const* valueNames;
};

const std::vector<Group>& Groups();
const Group* FindGroup(uint16_t id);
// Template text of the message with the value filled in.
std::string TemplateText(const Group& group, uint32_t value);
std::string ValueText(const Group& group, uint32_t value);
// A complete data block for the group and value (value clamped to the range).
std::vector<uint8_t> MakeBlock(const Group& group, uint32_t value);
// Parses typed text: a number, or one of the value names (letter case ignored).
bool ParseValue(const Group& group, const std::string& text, uint32_t& value);
} // namespace SysExMessages
