#pragma once
#include "model/LittleEndian.h"
#include <cstddef>
#include <cstdint>
#include <span>

// Event kinds. 0-127 are notes (the kind is the note number); 192-223 own a data block.
inline constexpr uint8_t EVENT_REST = 129;
inline constexpr uint8_t EVENT_CC = 130;
inline constexpr uint8_t EVENT_PC = 131;
inline constexpr uint8_t EVENT_CHANNEL = 132;
inline constexpr uint8_t EVENT_WRD_ADVANCE = 144;
inline constexpr uint8_t EVENT_EXCLUSIVE = 192;
inline constexpr uint8_t EVENT_TEXT = 193;
inline constexpr uint8_t EVENT_LYRIC = 194;
inline constexpr uint8_t EVENT_WRD_PAGE = 195;
inline constexpr uint8_t EVENT_PLUGIN = 197;
inline constexpr uint8_t EVENT_MEASURE_ROW = 254; // never stored; the event list view's separator rows
inline constexpr uint8_t EVENT_END = 255;

// Control numbers of EVENT_CC with a fixed meaning (128-255 are virtual controls of the module).
inline constexpr uint8_t CC_CHANNEL_PRESSURE = 150;
inline constexpr uint8_t CC_POLY_PRESSURE = 151;
inline constexpr uint8_t CC_PITCH_BEND = 153;
inline constexpr uint8_t CC_TEMPO = 155;

inline constexpr bool IsNoteKind(uint8_t kind) { return kind < 0x80; }
// The kinds whose events own a data block (and whose file records carry one).
inline constexpr bool HasDataBlock(uint8_t kind) { return kind >= 0xC0 && kind <= 0xDF; }

// The fixed part of an event. In memory the fields are naturally aligned; the
// 10-byte packed record of the song file is produced by WriteTo/ReadFrom.
struct EventBase {
    static constexpr size_t RecordSize = 10;

    uint8_t kind = 0;
    uint8_t number = 0; // EVENT_CC: control number; 0 otherwise
    uint32_t time = 0;  // absolute tick from the start of the song
    uint16_t gate = 0;  // notes: length in ticks; other kinds: second parameter
    uint16_t value = 0; // notes: velocity; other kinds: value

    constexpr EventBase() = default;
    constexpr EventBase(uint8_t kind, uint8_t number, uint32_t time, uint16_t gate, uint16_t value)
        : kind(kind), number(number), time(time), gate(gate), value(value)
    {}

    // kind at byte 0, number at 1, time at 2, gate at 6, value at 8, little-endian.
    // Both need at least RecordSize bytes (checked; std::out_of_range otherwise).
    // Inline, as the song file reader and writer run them once per event.
    void WriteTo(std::span<uint8_t> bytes) const
    {
        if (bytes.size() < RecordSize) [[unlikely]]
            ThrowTooSmall("EventBase::WriteTo: buffer too small");
        uint8_t* p = bytes.data();
        p[0] = kind;
        p[1] = number;
        LittleEndian::Write32(p + 2, time);
        LittleEndian::Write16(p + 6, gate);
        LittleEndian::Write16(p + 8, value);
    }
    void ReadFrom(std::span<const uint8_t> bytes)
    {
        if (bytes.size() < RecordSize) [[unlikely]]
            ThrowTooSmall("EventBase::ReadFrom: buffer too small");
        const uint8_t* p = bytes.data();
        kind = p[0];
        number = p[1];
        time = LittleEndian::Read32(p + 2);
        gate = LittleEndian::Read16(p + 6);
        value = LittleEndian::Read16(p + 8);
    }

    friend constexpr bool operator==(const EventBase&, const EventBase&) = default;

private:
    [[noreturn]] static void ThrowTooSmall(const char* what);
};
