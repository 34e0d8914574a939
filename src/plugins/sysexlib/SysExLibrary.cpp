// A plug-in that inserts ready-made system exclusive messages: system resets,
// master volume and the GS reverb and chorus types.
#include "SysExMessages.h"
#include "config/PluginApi.h"
#include "config/PluginBlockView.h"
#include <cstring>
#include <string>
#ifdef VARDEL_PLUGIN_WITH_QT
#include "SysExEditDialog.h"
#endif

// C linkage gives the entry points unmangled names, and default visibility exports them even when
// the library is built with hidden symbols.
#define VP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Finds which group a block was made from. Null means a missing or too short block, the ids of
// another plug-in, or an unknown group id, so the entry points below can reject all of these with
// one test.
const SysExMessages::Group* GroupOf(const uint8_t* block, int32_t length)
{
    if (!block || length < PluginBlock::MessageOffset)
        return nullptr;
    std::span<const uint8_t> view(block, static_cast<size_t>(length));
    if (PluginBlockView::Id1(view) != SysExMessages::Id1 || PluginBlockView::Id2(view) != SysExMessages::Id2)
        return nullptr;
    // The group id is stored low byte first, as MakeBlock writes it: bytes 5, 0 give group 5.
    return SysExMessages::FindGroup(
        static_cast<uint16_t>(block[SysExMessages::GroupOffset] | (block[SysExMessages::GroupOffset + 1] << 8)));
}

// Rewrites the block in place when the new block has the same length (every
// value of a group makes a message of the same length).
bool Rewrite(uint8_t* block, int32_t length, const SysExMessages::Group& group, uint32_t value)
{
    auto fresh = SysExMessages::MakeBlock(group, value);
    // Tested before copying, so the block is either replaced whole or left as it was.
    if (static_cast<int32_t>(fresh.size()) != length)
        return false;
    std::memcpy(block, fresh.data(), fresh.size());
    return true;
}
} // namespace

VP_EXPORT const char* vpGetPluginName(void) { return "System Exclusive Library"; }
VP_EXPORT const char* vpGetCopyright(void) { return "Vardel project"; }

VP_EXPORT void vpGetID(uint16_t* id1, uint16_t* id2)
{
    if (id1)
        *id1 = SysExMessages::Id1;
    if (id2)
        *id2 = SysExMessages::Id2;
}

// Returns how many groups there are, not an id; the ids come from vpGetDisplayNameOfGroupID for
// index 0 up to this count minus one.
VP_EXPORT int32_t vpGetGroupIDs(void) { return static_cast<int32_t>(SysExMessages::Groups().size()); }

// The index is a position in the table, not a group id: index 3 yields id 4, "Master Volume". An
// index outside the table gives an empty name and leaves groupId unset.
VP_EXPORT const char* vpGetDisplayNameOfGroupID(int32_t index, uint16_t* groupId)
{
    const auto& groups = SysExMessages::Groups();
    if (index < 0 || index >= static_cast<int32_t>(groups.size()))
        return "";
    if (groupId)
        *groupId = groups[static_cast<size_t>(index)].id;
    return groups[static_cast<size_t>(index)].name;
}

// Writes a single length-prefixed block holding the group's default value, then an end record.
// Returns 1 on success, or 0 with the buffer untouched.
VP_EXPORT int32_t vpGeneratePluginData(void*, int32_t groupId, uint8_t* buffer, int32_t size)
{
    const SysExMessages::Group* group = SysExMessages::FindGroup(static_cast<uint16_t>(groupId));
    if (!group || !buffer)
        return 0;
    auto block = SysExMessages::MakeBlock(*group, group->defaultValue);
    // The 4 extra bytes are the 2-byte length in front and the 2-byte end record, so a block of
    // 100 bytes needs a buffer of 104.
    if (static_cast<int32_t>(block.size()) + 4 > size)
        return 0;
    buffer[0] = static_cast<uint8_t>(block.size());
    buffer[1] = static_cast<uint8_t>(block.size() >> 8);
    std::memcpy(buffer + 2, block.data(), block.size());
    buffer[2 + block.size()] = 0; // the terminating zero-length record
    buffer[3 + block.size()] = 0;
    return 1;
}

VP_EXPORT int32_t vpEditPluginData(void* window, uint8_t* block, int32_t size)
{
    const SysExMessages::Group* group = GroupOf(block, size);
    // A group whose minimum equals its maximum, such as "GS Reset", has no value to edit.
    if (!group || group->minValue == group->maxValue)
        return 0;
    uint32_t value = PluginBlockView::Value(std::span<const uint8_t>(block, static_cast<size_t>(size)));
#ifdef VARDEL_PLUGIN_WITH_QT
    if (!EditSysExValue(window, *group, value))
        return 0;
#else
    (void)window;
    return 0;
#endif
    // The block is rebuilt whole, so that the value, its text and the message bytes agree. The
    // return value is the new length.
    auto fresh = SysExMessages::MakeBlock(*group, value);
    if (static_cast<int32_t>(fresh.size()) > size)
        return 0;
    std::memcpy(block, fresh.data(), fresh.size());
    return static_cast<int32_t>(fresh.size());
}

// Out-of-range numbers are clamped, not refused: for Master Volume 128 becomes 127, while
// 0xFFFFFFFF, which is 0 minus 1, becomes 0.
VP_EXPORT int32_t vpSetValue(uint8_t* block, int32_t length, uint32_t value)
{
    const SysExMessages::Group* group = GroupOf(block, length);
    if (!group)
        return 0;
    // A step below the minimum wraps as an unsigned number: clamp it back.
    if (value > group->maxValue)
        value = value > 0x80000000u ? group->minValue : group->maxValue;
    return Rewrite(block, length, *group, value) ? 1 : 0;
}

// Unlike vpSetValue, this refuses a value outside the range: "200" for Master Volume returns 0 and
// changes nothing. For the reverb type "hall 1" sets 3.
VP_EXPORT int32_t vpSetString(uint8_t* block, int32_t length, const char* text)
{
    const SysExMessages::Group* group = GroupOf(block, length);
    uint32_t value = 0;
    // The null test on text must come before ParseValue, whose std::string parameter cannot be
    // built from a null pointer.
    if (!group || !text || !SysExMessages::ParseValue(*group, text, value))
        return 0;
    return Rewrite(block, length, *group, value) ? 1 : 0;
}
