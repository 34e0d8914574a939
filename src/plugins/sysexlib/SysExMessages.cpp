/*
 * Holds the table of ready-made messages and turns a group and value into a complete data block.
 * MakeBlock clamps the value, has TemplateText write the message as template text, compiles that
 * to bytes and puts them behind a front part with ids, value and display texts. ParseValue goes
 * the other way, from typed text to a value.
 */
#include "SysExMessages.h"
#include "config/DataTemplate.h"
#include "config/PluginApi.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
// A name's position is the value sent, so the order matters, and the closing null ends loops over
// the list. The eight names must match the range 0-7 in Groups.
const char* const ReverbTypes[]
    = {"Room 1", "Room 2", "Room 3", "Hall 1", "Hall 2", "Plate", "Delay", "Panning Delay", nullptr};
const char* const ChorusTypes[] = {"Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4", "Feedback Chorus", "Flanger",
    "Short Delay", "Short Delay (FB)", nullptr};

// Stores the low 16 bits, low byte first; higher bits are dropped, so a 32-bit value takes two
// calls.
void Put16(std::vector<uint8_t>& b, size_t offset, uint32_t v)
{
    b[offset] = static_cast<uint8_t>(v);
    b[offset + 1] = static_cast<uint8_t>(v >> 8);
}
// Copies at most room - 1 bytes and writes no terminator: it relies on the block being zero-filled
// beforehand.
void PutText(std::vector<uint8_t>& b, size_t offset, size_t room, const std::string& text)
{
    size_t n = std::min(text.size(), room - 1);
    std::memcpy(b.data() + offset, text.data(), n);
}
bool SameText(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

namespace SysExMessages {
// Built on the first call and never changed, so pointers from FindGroup stay valid. The ids are
// stored in written blocks and select the case in TemplateText, so a new group needs a case there
// and an existing id should keep its meaning.
const std::vector<Group>& Groups()
{
    static const std::vector<Group> groups = {
        {1, "GM System On", 0, 0, 0, nullptr},
        {2, "GS Reset", 0, 0, 0, nullptr},
        {3, "XG System On", 0, 0, 0, nullptr},
        {4, "Master Volume", 0, 127, 127, nullptr},
        {5, "GS Reverb Type", 0, 7, 4, ReverbTypes},
        {6, "GS Chorus Type", 0, 7, 2, ChorusTypes},
    };
    return groups;
}

const Group* FindGroup(uint16_t id)
{
    for (const auto& g : Groups())
        if (g.id == id)
            return &g;
    return nullptr;
}

// Fixed bytes are written in hexadecimal and the value in decimal: Master Volume 100 ends in "0x00
// 100 0xF7". An unknown id gives an empty text.
std::string TemplateText(const Group& group, uint32_t value)
{
    char buffer[128];
    switch (group.id) {
    case 1:
        return "0xF0 0x7E 0x7F 0x09 0x01 0xF7";
    case 2:
        return "0xF0 0x41 0x10 0x42 0x12 [ 0x40 0x00 0x7F 0x00 ] 0xF7";
    case 3:
        return "0xF0 0x43 0x10 0x4C 0x00 0x00 0x7E 0x00 0xF7";
    case 4:
        std::snprintf(buffer, sizeof buffer, "0xF0 0x7F 0x7F 0x04 0x01 0x00 %u 0xF7", value);
        return buffer;
    case 5:
        std::snprintf(buffer, sizeof buffer, "0xF0 0x41 0x10 0x42 0x12 [ 0x40 0x01 0x30 %u ] 0xF7", value);
        return buffer;
    case 6:
        std::snprintf(buffer, sizeof buffer, "0xF0 0x41 0x10 0x42 0x12 [ 0x40 0x01 0x38 %u ] 0xF7", value);
        return buffer;
    }
    return "";
}

std::string ValueText(const Group& group, uint32_t value)
{
    // The index is not checked here, so the value must already be in range; MakeBlock clamps it
    // before calling.
    if (group.valueNames)
        return group.valueNames[value];
    if (group.minValue == group.maxValue)
        return "";
    return std::to_string(value);
}

std::vector<uint8_t> MakeBlock(const Group& group, uint32_t value)
{
    value = std::clamp(value, group.minValue, group.maxValue);
    CompiledTemplate message = CompileTemplate(TemplateText(group, value));
    // The zero fill also provides the terminators that PutText leaves out.
    std::vector<uint8_t> block(PluginBlock::MessageOffset + message.bytes.size(), 0);
    Put16(block, PluginBlock::Id1Offset, Id1);
    Put16(block, PluginBlock::Id2Offset, Id2);
    Put16(block, GroupOffset, group.id);
    // Low half first, then the high half 2 bytes further on, which makes a 32-bit little-endian
    // value.
    Put16(block, PluginBlock::ValueOffset, value);
    Put16(block, PluginBlock::ValueOffset + 2, value >> 16);
    PutText(block, PluginBlock::NameOffset, PluginBlock::ValueTextOffset - PluginBlock::NameOffset, group.name);
    PutText(block, PluginBlock::ValueTextOffset, PluginBlock::MessageLengthOffset - PluginBlock::ValueTextOffset,
        ValueText(group, value));
    Put16(block, PluginBlock::MessageLengthOffset, static_cast<uint32_t>(message.bytes.size()));
    std::memcpy(block.data() + PluginBlock::MessageOffset, message.bytes.data(), message.bytes.size());
    return block;
}

// Names are tried before numbers, so for the reverb type both "delay" and "6" give 6. On failure
// value is left alone.
bool ParseValue(const Group& group, const std::string& text, uint32_t& value)
{
    if (group.valueNames)
        for (uint32_t i = 0; group.valueNames[i]; ++i)
            if (SameText(text, group.valueNames[i])) {
                value = i;
                return true;
            }
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: an empty text or "12x" fails.
    if (end == text.c_str() || *end != 0)
        return false;
    // Compared as signed numbers before the cast, so "-1" is refused instead of wrapping. On
    // overflow strtol returns the limit of long, which fails here too.
    if (number < static_cast<long>(group.minValue) || number > static_cast<long>(group.maxValue))
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}
} // namespace SysExMessages
