/*
 * Converts a lyric page between its fields and the byte block that stores it. FromBlock and
 * ToBlock share one set of offsets, so a change to one needs the same change in the other. Both
 * put the text last, which lets the block grow with it.
 */
#include "formats/WrdPage.h"
#include <algorithm>
#include <cstring>

namespace {
int16_t Read16(std::span<const uint8_t> block, size_t offset, int16_t fallback)
{
    // Both bytes must be present: a block of 11 bytes still gives colourBefore at 8, but
    // colourAfter at 10 keeps its default.
    if (offset + 2 > block.size())
        return fallback;
    return static_cast<int16_t>(block[offset] | (block[offset + 1] << 8));
}
void Write16(std::vector<uint8_t>& block, size_t offset, int32_t value)
{
    block[offset] = static_cast<uint8_t>(value & 0xFF);
    block[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
} // namespace

WrdPage WrdPage::FromBlock(std::span<const uint8_t> block)
{
    WrdPage page;
    page.left = Read16(block, 0, page.left);
    page.top = Read16(block, 2, page.top);
    page.right = Read16(block, 4, page.right);
    page.bottom = Read16(block, 6, page.bottom);
    page.colourBefore = Read16(block, 8, page.colourBefore);
    page.colourAfter = Read16(block, 10, page.colourAfter);
    page.centring = block.size() > 12 && block[12] != 0;
    if (block.size() > TextOffset) {
        auto text = block.subspan(TextOffset);
        auto end = std::find(text.begin(), text.end(), uint8_t {0});
        page.text.assign(text.begin(), end);
    }
    return page;
}

std::vector<uint8_t> WrdPage::ToBlock() const
{
    // The extra byte stays zero and is the NUL at which FromBlock stops reading the text.
    std::vector<uint8_t> block(text.size() + TextOffset + 1, 0);
    Write16(block, 0, left);
    Write16(block, 2, top);
    Write16(block, 4, right);
    Write16(block, 6, bottom);
    Write16(block, 8, colourBefore);
    Write16(block, 10, colourAfter);
    block[12] = centring ? 1 : 0; // 32-bit little-endian 0 or 1 at bytes 12-15
    std::memcpy(block.data() + TextOffset, text.data(), text.size());
    return block;
}
