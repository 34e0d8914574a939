/*
 * Builds MIDI file bytes from the inside out: event bytes are joined into track data, track data
 * is wrapped in chunks, and chunks are placed behind a header. The number helpers write lengths
 * and fields in big-endian or variable-length form for the layers above. Lengths, formats and
 * counts are not checked against the data, so a test can declare values that the bytes contradict.
 */
#pragma once
// Small builders for Standard MIDI File bytes used by the import tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace SmfBytes {
using Bytes = std::vector<uint8_t>;

inline Bytes Of(std::initializer_list<int> values)
{
    // Each int is cut to its low eight bits, so 0x1FF would be stored as 0xFF.
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        Append(out, part);
    return out;
}

inline Bytes Be32(uint32_t v) { return Of({int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}); }

inline Bytes Be16(uint16_t v) { return Of({v >> 8, v & 0xFF}); }

// Variable-length quantity.
inline Bytes Vlq(uint32_t v)
{
    // Groups of seven bits are collected lowest first and reversed at the end, so the byte without
    // the top bit comes last: 100000 is collected as 20 8D 86 and returned as 86 8D 20. Zero gives
    // the single byte 00.
    Bytes reversed {static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7)
        reversed.push_back(static_cast<uint8_t>(0x80 | (v & 0x7F)));
    return Bytes(reversed.rbegin(), reversed.rend());
}

inline Bytes Header(uint32_t length, uint16_t format, uint16_t tracks, uint16_t division)
{
    Bytes out {'M', 'T', 'h', 'd'};
    Append(out, Be32(length));
    Append(out, Be16(format));
    Append(out, Be16(tracks));
    Append(out, Be16(division));
    return out;
}

inline Bytes Chunk(const char* name, const Bytes& data, int64_t declaredLength = -1)
{
    // Reads exactly four characters, so name must have at least that many. A negative
    // declaredLength means the real size; another value changes just the length field, and the
    // data is still appended whole.
    Bytes out(name, name + 4);
    Append(out, Be32(declaredLength < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declaredLength)));
    Append(out, data);
    return out;
}

inline Bytes Track(const Bytes& data, int64_t declaredLength = -1) { return Chunk("MTrk", data, declaredLength); }

// The leading 0x00 is the delta time, so this must follow a complete event.
inline const Bytes EndOfTrack = Of({0x00, 0xFF, 0x2F, 0x00});

// A whole file: header with 6-byte length and the given chunks.
inline Bytes File(uint16_t format, uint16_t division, std::initializer_list<Bytes> tracks)
{
    Bytes out = Header(6, format, static_cast<uint16_t>(tracks.size()), division);
    for (const Bytes& t : tracks)
        Append(out, Track(t));
    return out;
}

// A meta event after the given delta time.
inline Bytes MetaAt(uint32_t delta, int type, const Bytes& data)
{
    return Cat({Vlq(delta), Of({0xFF, type}), Vlq(static_cast<uint32_t>(data.size())), data});
}
inline Bytes Meta(int type, const Bytes& data) { return MetaAt(0, type, data); }

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
} // namespace SmfBytes
