/*
 * Decodes the fixed-offset fields of a plug-in data block, with numbers going through one
 * bounds-checked reader and texts through another.
 */
#include "config/PluginBlockView.h"
#include "config/PluginApi.h"
#include <algorithm>

namespace {
uint32_t Read(std::span<const uint8_t> block, size_t offset, size_t bytes)
{
    // A field only partly inside the block counts as missing: a 14-byte block has value 0, because
    // offset 12 plus 4 bytes passes its end.
    if (offset + bytes > block.size())
        return 0;
    uint32_t value = 0;
    // Lowest byte first, so the bytes 34 12 (hex) give 0x1234 on any host.
    for (size_t i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(block[offset + i]) << (8 * i);
    return value;
}
std::string_view Text(std::span<const uint8_t> block, size_t offset, size_t end)
{
    // Keeps begin on a real byte, which taking its address below needs.
    if (offset >= block.size())
        return {};
    end = std::min(end, block.size());
    auto begin = block.begin() + static_cast<std::ptrdiff_t>(offset);
    auto stop = std::find(begin, block.begin() + static_cast<std::ptrdiff_t>(end), uint8_t {0});
    return std::string_view(reinterpret_cast<const char*>(&*begin), static_cast<size_t>(stop - begin));
}
} // namespace

namespace PluginBlockView {
uint16_t Id1(std::span<const uint8_t> block) { return static_cast<uint16_t>(Read(block, PluginBlock::Id1Offset, 2)); }
uint16_t Id2(std::span<const uint8_t> block) { return static_cast<uint16_t>(Read(block, PluginBlock::Id2Offset, 2)); }
uint32_t Value(std::span<const uint8_t> block) { return Read(block, PluginBlock::ValueOffset, 4); }
std::string_view Name(std::span<const uint8_t> block)
{
    return Text(block, PluginBlock::NameOffset, PluginBlock::ValueTextOffset);
}
std::string_view ValueText(std::span<const uint8_t> block)
{
    return Text(block, PluginBlock::ValueTextOffset, PluginBlock::MessageLengthOffset);
}
std::span<const uint8_t> Message(std::span<const uint8_t> block)
{
    if (block.size() < static_cast<size_t>(PluginBlock::MessageOffset))
        return {};
    size_t length = Read(block, PluginBlock::MessageLengthOffset, 2);
    // A 70-byte block holds 4 bytes from offset 66 on, so a stored length of 10 becomes 4; the
    // size check above keeps the subtraction from wrapping.
    length = std::min(length, block.size() - PluginBlock::MessageOffset);
    return block.subspan(PluginBlock::MessageOffset, length);
}
} // namespace PluginBlockView
