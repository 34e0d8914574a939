#pragma once
// Generates Standard MIDI Files of a chosen size for the benchmarks: a format 1
// file with a conductor chunk (tempo changes, time signatures, key, markers)
// and one chunk per channel holding notes, controllers, pitch bend, program
// changes, exclusive messages and texts, written with running status the way
// sequencers write them. Deterministic for a given seed.
#include <cstdint>
#include <string>
#include <vector>

namespace SmfGenerator {

struct Options {
    uint32_t notes = 200000; // notes over all music chunks
    int musicTracks = 16;    // one chunk per channel (channels wrap after 16)
    uint16_t division = 480; // ticks per quarter note
    uint32_t seed = 1;
};

namespace detail {
using Bytes = std::vector<uint8_t>;

inline void Quantity(Bytes& out, uint32_t v)
{
    uint8_t buffer[5];
    int n = 0;
    buffer[n++] = static_cast<uint8_t>(v & 0x7F);
    while (v >>= 7)
        buffer[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n > 0)
        out.push_back(buffer[--n]);
}

inline void Be32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void Meta(Bytes& out, uint32_t delta, uint8_t type, const std::string& data)
{
    Quantity(out, delta);
    out.push_back(0xFF);
    out.push_back(type);
    Quantity(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

inline void Chunk(Bytes& file, const Bytes& data)
{
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Be32(file, static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
}

// A small xorshift generator: the same file on every machine.
struct Random {
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};
} // namespace detail

inline std::vector<uint8_t> Generate(const Options& options)
{
    using namespace detail;
    Random random {options.seed ? options.seed : 1};
    const uint32_t quarter = options.division;
    const int tracks = options.musicTracks < 1 ? 1 : options.musicTracks;
    const uint32_t notesPerTrack = options.notes / static_cast<uint32_t>(tracks);
    // Eighth notes: the song runs as long as the longest track.
    const uint32_t songTicks = (notesPerTrack + 1) * (quarter / 2);

    Bytes file {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    file.push_back(static_cast<uint8_t>((tracks + 1) >> 8));
    file.push_back(static_cast<uint8_t>(tracks + 1));
    file.push_back(static_cast<uint8_t>(options.division >> 8));
    file.push_back(static_cast<uint8_t>(options.division));

    Bytes conductor;
    Meta(conductor, 0, 0x03, "Generated song");
    Meta(conductor, 0, 0x02, "Copyright (C) nobody");
    Meta(conductor, 0, 0x58, std::string("\x04\x02\x18\x08", 4));
    Meta(conductor, 0, 0x59, std::string("\x00\x00", 2));
    uint32_t last = 0;
    for (uint32_t t = 0, bar = 0; t < songTicks; t += quarter * 16, ++bar) {
        const uint32_t tempo = 400000 + random.Below(200000);
        const char bytes[3] = {char(tempo >> 16), char(tempo >> 8), char(tempo)};
        Meta(conductor, t - last, 0x51, std::string(bytes, 3));
        Meta(conductor, 0, 0x06, "Section " + std::to_string(bar));
        last = t;
    }
    Meta(conductor, songTicks - last, 0x2F, "");
    Chunk(file, conductor);

    for (int track = 0; track < tracks; ++track) {
        const uint8_t channel = static_cast<uint8_t>(track % 16);
        Bytes data;
        Meta(data, 0, 0x03, "Track " + std::to_string(track + 1));
        // Program and a reset exclusive at the start, as players expect.
        data.insert(data.end(), {0x00, static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(random.Below(128))});
        data.insert(data.end(), {0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
        uint8_t running = 0;
        auto status = [&](uint8_t s) {
            if (s != running) {
                data.push_back(s);
                running = s;
            }
        };
        uint32_t pending = 0; // delta time not yet written
        for (uint32_t n = 0; n < notesPerTrack; ++n) {
            const uint8_t key = static_cast<uint8_t>(36 + random.Below(60));
            if (n % 8 == 0) {
                Quantity(data, pending);
                pending = 0;
                status(static_cast<uint8_t>(0xB0 | channel));
                data.push_back(static_cast<uint8_t>(n % 16 == 0 ? 7 : 11));
                data.push_back(static_cast<uint8_t>(random.Below(128)));
                Quantity(data, 0);
                data.push_back(static_cast<uint8_t>(random.Below(128))); // running status, control number
                data.push_back(static_cast<uint8_t>(random.Below(128)));
            }
            if (n % 4 == 2) {
                const uint32_t bend = random.Below(16384);
                Quantity(data, pending);
                pending = 0;
                status(static_cast<uint8_t>(0xE0 | channel));
                data.push_back(static_cast<uint8_t>(bend & 0x7F));
                data.push_back(static_cast<uint8_t>(bend >> 7));
            }
            if (n % 500 == 499) {
                Quantity(data, pending);
                pending = 0;
                data.insert(data.end(), {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
                Meta(data, 0, 0x01, "Marker text " + std::to_string(n));
            }
            if (n % 1000 == 999)
                Meta(data, 0, 0x05, "la");
            // Readers that follow the recommended practice drop the running
            // status at exclusive and meta events, so write the status again.
            if (n % 500 == 499)
                running = 0;
            // Note on, then the note off as a note on with velocity 0.
            Quantity(data, pending);
            status(static_cast<uint8_t>(0x90 | channel));
            data.push_back(key);
            data.push_back(static_cast<uint8_t>(1 + random.Below(127)));
            const uint32_t gate = quarter / 4 + random.Below(quarter / 4);
            Quantity(data, gate);
            status(static_cast<uint8_t>(0x90 | channel));
            data.push_back(key);
            data.push_back(0);
            pending = quarter / 2 - gate;
        }
        Meta(data, pending, 0x2F, "");
        Chunk(file, data);
    }
    return file;
}

} // namespace SmfGenerator
