/*
 * Converts the window rectangle to and from a 16-byte settings value. The bytes are assembled by
 * shifts, so the stored form does not depend on the machine's byte order.
 */
#include "config/MainFrameRect.h"
#include "config/SettingsStore.h"

namespace {
const char kValueName[] = "MainFrame";

int32_t ReadLittleEndian(const std::vector<uint8_t>& bytes, size_t at)
{
    // Each byte is widened to unsigned first, so the shift by 24 cannot reach a sign bit. F6 FF FF
    // FF gives 0xFFFFFFF6, which is -10.
    uint32_t v = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
        | uint32_t(bytes[at + 3]) << 24;
    return static_cast<int32_t>(v);
}

void WriteLittleEndian(std::vector<uint8_t>& bytes, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
} // namespace

std::optional<MainFrameRect> MainFrameRect::Read(const SettingsStore& store)
{
    std::optional<std::vector<uint8_t>> bytes = store.ReadBytes(kValueName);
    if (!bytes || bytes->size() != 16)
        return std::nullopt;
    MainFrameRect rect;
    rect.left = ReadLittleEndian(*bytes, 0);
    rect.top = ReadLittleEndian(*bytes, 4);
    rect.width = ReadLittleEndian(*bytes, 8);
    rect.height = ReadLittleEndian(*bytes, 12);
    return rect;
}

void MainFrameRect::Write(SettingsStore& store) const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(16);
    // The order must match the offsets 0, 4, 8 and 12 used in Read.
    WriteLittleEndian(bytes, left);
    WriteLittleEndian(bytes, top);
    WriteLittleEndian(bytes, width);
    WriteLittleEndian(bytes, height);
    store.WriteBytes(kValueName, bytes);
}
