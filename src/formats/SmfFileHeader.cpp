#include "formats/SmfFileHeader.h"
#include "formats/SmfReader.h"
#include <algorithm>
#include <cstring>

bool SmfFileHeader::Read(std::span<const uint8_t> bytes)
{
    const size_t searchEnd = std::min(bytes.size(), SearchLength);
    size_t headerAt = SIZE_MAX;
    for (size_t i = 0; i + 4 <= searchEnd; ++i) {
        if (std::memcmp(bytes.data() + i, "MThd", 4) == 0) {
            headerAt = i;
            break;
        }
    }
    if (headerAt == SIZE_MAX)
        return false;

    SmfReader header(bytes.data() + headerAt + 4, bytes.data() + bytes.size());
    uint32_t length = 0;
    if (!header.Read32(length) || length < 6 || length > header.Remaining())
        return false;
    header.Read16(format);
    header.Read16(trackChunks);
    header.Read16(division);
    tracksAt = headerAt + 8 + length;
    if (format > 1)
        return false;
    // Ticks per quarter note only: 0 would make every measure empty, and SMPTE
    // time (bit 15) has no quarter note to count in.
    return division != 0 && !(division & 0x8000);
}
