#pragma once
// A strict little Standard MIDI File reader for checking the converter's output.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rcpcv_test {

struct SmfEvent {
    int64_t tick = 0;
    // Channel event: status + data (running status expanded). Meta: FF type length data,
    // as stored. SysEx: F0 + data (the length is left out).
    std::vector<uint8_t> bytes;

    bool IsMeta(uint8_t type) const { return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == type; }
    bool IsNoteOn() const { return bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0; }
    bool IsNoteOff() const
    {
        return bytes.size() == 3 && ((bytes[0] & 0xF0) == 0x80 || ((bytes[0] & 0xF0) == 0x90 && bytes[2] == 0));
    }
    // Payload of a meta event (after its length).
    std::string MetaText() const;
};

struct SmfTrack {
    std::vector<SmfEvent> events; // the final FF 2F included
    int64_t EndTick() const { return events.empty() ? 0 : events.back().tick; }
    std::size_t NoteOns() const;
};

struct SmfFile {
    int format = 0;
    int division = 0;
    std::vector<SmfTrack> tracks;
};

// Fails on any structural fault: bad chunk sizes, over-long delta times, data bytes
// with bit 7 set, running status without a status, events past the chunk, a missing
// or early end-of-track, an MThd track count that does not match the chunks.
bool ReadSmf(const uint8_t* data, std::size_t size, SmfFile& out, std::string& error);

// Every note-on ends with a note-off on the same port, channel and key, within the track.
bool NotesBalanced(const SmfTrack& track, std::string& error);

// "tick: hex bytes; tick: hex bytes" -> events.
std::vector<SmfEvent> ParseEvents(const std::string& text);
std::string FormatEvents(const std::vector<SmfEvent>& events);

} // namespace rcpcv_test
