#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// The header chunk of a Standard MIDI File: "MThd" within the first 256 bytes
// (which also steps over a RIFF MIDI wrapper without trusting any of its
// lengths), its length, format, number of track chunks and division.
struct SmfFileHeader {
    static constexpr size_t SearchLength = 256;

    size_t tracksAt = 0; // offset of the first chunk after the header chunk
    uint16_t format = 0;
    uint16_t trackChunks = 0;
    uint16_t division = 0;

    // False when there is no header chunk, it is cut off, the format is above
    // 1 or the division is not in ticks per quarter note.
    bool Read(std::span<const uint8_t> bytes);
};
