#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The lyric page of an EVENT_WRD_PAGE data block: the display range, the
// colours before and after the wipe, centring, and the text lines (CP932,
// separated by CR LF) from byte 64.
struct WrdPage {
    static constexpr size_t TextOffset = 64;

    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 639;
    int16_t bottom = 479;
    int16_t colourBefore = 1;
    int16_t colourAfter = 7;
    bool centring = false;
    std::string text;

    // A page from a data block. Fields the block is too short to hold keep the
    // defaults a page without a block shows; the text ends at the first NUL or
    // at the end of the block, whichever comes first.
    static WrdPage FromBlock(std::span<const uint8_t> block);
    // The block the page dialog stores: text length + 65 bytes, the six numbers
    // little-endian, centring as a 32-bit value at 12, zeros to 63, the text and a NUL.
    std::vector<uint8_t> ToBlock() const;
};
