#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// Bounded reads of the fields of a plug-in data block: a block may be shorter
// than its layout or lack a terminator, and no read may leave the block.
namespace PluginBlockView {
// 0 when the block is too short.
uint16_t Id1(std::span<const uint8_t> block);
uint16_t Id2(std::span<const uint8_t> block);
uint32_t Value(std::span<const uint8_t> block);
// Text up to its NUL, the next field or the end of the block.
std::string_view Name(std::span<const uint8_t> block);
std::string_view ValueText(std::span<const uint8_t> block);
// The message template: its 16-bit length cut to what the block holds.
std::span<const uint8_t> Message(std::span<const uint8_t> block);
} // namespace PluginBlockView
