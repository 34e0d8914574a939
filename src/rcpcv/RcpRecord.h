#pragma once
// One event record of a Recomposer track, normalised over the two record layouts.

#include <array>
#include <cstddef>
#include <cstdint>

namespace rcpcv {

// RCP/R36 use 4-byte records, G18/G36 6-byte records with 16-bit step and gate.
enum class RecordLayout { Four, Six };

inline constexpr std::size_t RecordSize(RecordLayout layout) { return layout == RecordLayout::Four ? 4 : 6; }

// Command codes used by name.
enum : uint8_t {
    CmdUserExclusive1 = 0x90,
    CmdChannelExclusive = 0x98,
    CmdExternal = 0x99,
    CmdKeyScan = 0xE5,
    CmdMidiChannel = 0xE6,
    CmdTempo = 0xE7,
    CmdMusicKey = 0xF5,
    CmdComment = 0xF6,
    CmdContinuation = 0xF7,
    CmdLoopEnd = 0xF8,
    CmdLoopStart = 0xF9,
    CmdSameMeasure = 0xFC,
    CmdMeasureEnd = 0xFD,
    CmdTrackEnd = 0xFE,
    CmdTrackEndAlt = 0xFF,
};

struct RcpRecord {
    uint8_t cmd = 0;   // key 00-7F or command 80-FF
    uint8_t vel = 0;   // velocity / third parameter (RCP byte 3, G36 byte 1)
    uint16_t step = 0; // step time / first parameter (RCP byte 1, G36 bytes 2-3)
    uint16_t gate = 0; // gate time / second parameter (RCP byte 2, G36 bytes 4-5)
    std::array<uint8_t, 6> raw {};

    // Second parameter as most commands read it: the low byte of the gate field.
    uint8_t P1() const { return static_cast<uint8_t>(gate & 0xFF); }

    static RcpRecord Decode(const uint8_t* p, RecordLayout layout)
    {
        RcpRecord r;
        if (layout == RecordLayout::Four) {
            r.cmd = p[0];
            r.step = p[1];
            r.gate = p[2];
            r.vel = p[3];
            for (int i = 0; i < 4; ++i)
                r.raw[i] = p[i];
        } else {
            r.cmd = p[0];
            r.vel = p[1];
            r.step = static_cast<uint16_t>(p[2] | (p[3] << 8));
            r.gate = static_cast<uint16_t>(p[4] | (p[5] << 8));
            for (int i = 0; i < 6; ++i)
                r.raw[i] = p[i];
        }
        return r;
    }
};

// Whether a record moves the track clock on by its step field. Commands F0-FF carry
// filler or parameters in that field, and unknown commands are ignored without time.
inline bool AdvancesTime(uint8_t cmd)
{
    if (cmd < 0x80)
        return true;
    if (cmd >= 0x90 && cmd <= 0x99)
        return true;
    if (cmd >= 0xC0 && cmd <= 0xC3)
        return true;
    if (cmd >= 0xC5 && cmd <= 0xD3)
        return true;
    if (cmd >= 0xDC && cmd <= 0xDF)
        return true;
    switch (cmd) {
    case 0xE1:
    case 0xE2:
    case 0xE5:
    case 0xE6:
    case 0xE7:
    case 0xEA:
    case 0xEB:
    case 0xEC:
    case 0xED:
    case 0xEE:
        return true;
    default:
        return false;
    }
}

// Whether the converter knows what a command does (unknown ones are skipped with a warning).
inline bool IsKnownCommand(uint8_t cmd)
{
    if (cmd < 0x80 || AdvancesTime(cmd))
        return true;
    // F5-FF: key, comment, continuation, loops, same measure, measure and track ends.
    return cmd >= 0xF5 && cmd != 0xFA && cmd != 0xFB;
}

} // namespace rcpcv
