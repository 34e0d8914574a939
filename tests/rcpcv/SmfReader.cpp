/*
 * Parses a whole Standard MIDI File in memory into tracks of events with absolute ticks, and
 * converts event lists to and from text for comparison in tests. ReadSmf stops at the first fault
 * with a message and writes the status byte into each channel event, so later checks need no
 * running status. NotesBalanced then walks one parsed track and relies on ReadSmf never storing an
 * event without bytes.
 */
#include "SmfReader.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace rcpcv_test {
namespace {

// The casts come before the shifts because p[0] << 24 on a promoted int would overflow from 0x80
// up. The caller must have checked that four bytes are there.
uint32_t Be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Gathers seven bits per byte, highest first, until a byte has bit 7 clear: 83 60 gives 3 * 128 +
// 96 = 480. Four bytes are the limit, so the value stays within 0x0FFFFFFF. On failure pos has
// already moved and value is partial.
bool ReadVlq(const uint8_t* p, std::size_t end, std::size_t& pos, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= end)
            return false;
        const uint8_t b = p[pos++];
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

} // namespace

std::string SmfEvent::MetaText() const
{
    if (bytes.size() < 3 || bytes[0] != 0xFF)
        return {};
    // Skips FF and the type, so that ReadVlq leaves pos on the first payload byte.
    std::size_t pos = 2;
    uint32_t len = 0;
    if (!ReadVlq(bytes.data(), bytes.size(), pos, len))
        return {};
    return std::string(bytes.begin() + static_cast<long>(pos), bytes.end());
}

std::size_t SmfTrack::NoteOns() const
{
    std::size_t n = 0;
    for (const SmfEvent& e : events)
        n += e.IsNoteOn();
    return n;
}

bool ReadSmf(const uint8_t* data, std::size_t size, SmfFile& out, std::string& error)
{
    out = SmfFile {};
    // 14 bytes are the 8-byte chunk header plus its 6-byte body; testing size first keeps the
    // fixed header reads in bounds.
    if (size < 14 || std::string(reinterpret_cast<const char*>(data), 4) != "MThd" || Be32(data + 4) != 6) {
        error = "no MThd header";
        return false;
    }
    out.format = (data[8] << 8) | data[9];
    const int count = (data[10] << 8) | data[11];
    out.division = (data[12] << 8) | data[13];
    // Bit 15 would mean SMPTE frames instead of ticks per quarter note.
    if (out.division == 0 || (out.division & 0x8000) != 0) {
        error = "bad division";
        return false;
    }
    std::size_t pos = 14;
    while (pos < size) {
        if (size - pos < 8) {
            error = "truncated chunk header";
            return false;
        }
        const std::string id(reinterpret_cast<const char*>(data + pos), 4);
        const uint32_t len = Be32(data + pos + 4);
        if (id != "MTrk") {
            error = "unexpected chunk " + id;
            return false;
        }
        // Compared by subtraction so that a huge len cannot wrap pos + 8 + len; the check above
        // ensures size - pos is at least 8.
        if (len > size - pos - 8) {
            error = "chunk runs past the end";
            return false;
        }
        const std::size_t end = pos + 8 + len;
        std::size_t p = pos + 8;
        SmfTrack track;
        int64_t tick = 0;
        uint8_t status = 0;
        bool ended = false;
        while (p < end) {
            // Reached only when bytes remain in the chunk after FF 2F.
            if (ended) {
                error = "events after end of track";
                return false;
            }
            uint32_t delta;
            if (!ReadVlq(data, end, p, delta)) {
                error = "bad delta time";
                return false;
            }
            tick += delta;
            if (p >= end) {
                error = "missing event";
                return false;
            }
            SmfEvent e;
            e.tick = tick;
            uint8_t b = data[p];
            if (b == 0xFF) {
                if (end - p < 2) {
                    error = "truncated meta";
                    return false;
                }
                const uint8_t type = data[p + 1];
                std::size_t q = p + 2;
                uint32_t mlen;
                if (!ReadVlq(data, end, q, mlen) || mlen > end - q) {
                    error = "bad meta length";
                    return false;
                }
                e.bytes.assign(data + p, data + q + mlen);
                p = q + mlen;
                if (type == 0x2F) {
                    if (mlen != 0) {
                        error = "bad end of track";
                        return false;
                    }
                    ended = true;
                }
            } else if (b == 0xF0 || b == 0xF7) {
                std::size_t q = p + 1;
                uint32_t slen;
                if (!ReadVlq(data, end, q, slen) || slen > end - q) {
                    error = "bad sysex length";
                    return false;
                }
                e.bytes.push_back(b);
                e.bytes.insert(e.bytes.end(), data + q, data + q + slen);
                // Starts after the F0 or F7 and leaves out the last byte, which may be the closing
                // F7.
                for (std::size_t i = 1; i + 1 < e.bytes.size(); ++i)
                    if (e.bytes[i] & 0x80) {
                        error = "sysex data byte with bit 7";
                        return false;
                    }
                if (b == 0xF0 && (e.bytes.size() < 2 || e.bytes.back() != 0xF7)) {
                    error = "sysex without F7";
                    return false;
                }
                p = q + slen;
                // SysEx cancels running status, so the next channel event must bring its own
                // status byte.
                status = 0;
            } else {
                // A data byte here means running status: p stays put and the byte is read below as
                // the first data byte. After 90 3C 64, a delta and 3C 00 give the event 90 3C 00.
                if (b & 0x80) {
                    if (b >= 0xF0) {
                        error = "system message in file";
                        return false;
                    }
                    status = b;
                    ++p;
                } else if (status == 0) {
                    error = "running status without status";
                    return false;
                }
                const int hi = status & 0xF0;
                // Program change and channel pressure carry one data byte, the other channel
                // messages two.
                const std::size_t n = (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
                if (end - p < n) {
                    error = "truncated channel event";
                    return false;
                }
                e.bytes.push_back(status);
                for (std::size_t i = 0; i < n; ++i) {
                    if (data[p + i] & 0x80) {
                        error = "data byte with bit 7";
                        return false;
                    }
                    e.bytes.push_back(data[p + i]);
                }
                p += n;
            }
            track.events.push_back(std::move(e));
        }
        if (!ended) {
            error = "track without end of track";
            return false;
        }
        out.tracks.push_back(std::move(track));
        pos = end;
    }
    if (static_cast<int>(out.tracks.size()) != count) {
        error = "MThd track count does not match the chunks";
        return false;
    }
    return true;
}

// Counts open notes per id, so two note-ons on one key need two note-offs. A port meta applies to
// the events after it in the track.
bool NotesBalanced(const SmfTrack& track, std::string& error)
{
    std::map<int, int> open; // (port, channel, key) -> count
    int port = 0;
    for (const SmfEvent& e : track.events) {
        if (e.IsMeta(0x21) && e.bytes.size() == 4)
            port = e.bytes[3];
        // Key in bits 0-7, channel in 8-11, port above: port 1, channel 3, key 3C gives 0x133C.
        // Only note events use the id.
        const int id = (port << 12) | ((e.bytes[0] & 0x0F) << 8) | (e.bytes.size() > 1 ? e.bytes[1] : 0);
        if (e.IsNoteOn()) {
            ++open[id];
        } else if (e.IsNoteOff()) {
            if (open[id] <= 0) {
                error = "note-off without note-on at tick " + std::to_string(e.tick);
                return false;
            }
            --open[id];
        }
    }
    for (const auto& [id, n] : open)
        if (n != 0) {
            error = "note left sounding";
            return false;
        }
    return true;
}

std::vector<SmfEvent> ParseEvents(const std::string& text)
{
    std::vector<SmfEvent> events;
    std::stringstream all(text);
    std::string item;
    // Pieces without a colon are skipped, so a trailing semicolon does no harm; a tick that is not
    // a number makes stoll throw.
    while (std::getline(all, item, ';')) {
        const auto colon = item.find(':');
        if (colon == std::string::npos)
            continue;
        SmfEvent e;
        e.tick = std::stoll(item.substr(0, colon));
        std::stringstream hex(item.substr(colon + 1));
        std::string byte;
        while (hex >> byte)
            e.bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
        events.push_back(std::move(e));
    }
    return events;
}

std::string FormatEvents(const std::vector<SmfEvent>& events)
{
    std::string s;
    for (const SmfEvent& e : events) {
        if (!s.empty())
            s += "; ";
        s += std::to_string(e.tick) + ":";
        // A space, two hex digits and the terminating zero.
        char buf[4];
        for (uint8_t b : e.bytes) {
            std::snprintf(buf, sizeof buf, " %02X", b);
            s += buf;
        }
    }
    return s;
}

} // namespace rcpcv_test
