// A format 0 file is decoded once and its messages handed to the eighteen
// passes that split it. The result must be the song the same messages give as
// a format 1 file written the way the passes read it: chunk 0 with the
// exclusives and meta events (conductor track and track 1), and one chunk per
// MIDI channel with that channel's messages and every port prefix (tracks
// 2-17). Each chunk of the format 1 file is read straight from its bytes, so
// the comparison checks the sharing of decoded messages against the plain
// reading, event for event.
#include "formats/TImportSMF.h"
#include "SmfBytes.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace SmfBytes;

namespace {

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

struct Message {
    uint32_t time;
    Bytes bytes; // status included
};

Bytes Meta(int type, const Bytes& data) { return Cat({Of({0xFF, type}), Vlq(uint32_t(data.size())), data}); }

Bytes Word(Random& random)
{
    Bytes text;
    for (uint32_t i = random.Below(10); i > 0; --i)
        text.push_back(static_cast<uint8_t>('a' + random.Below(26)));
    return text;
}

// Channel messages on the given channels (notes that overlap, more notes at
// once than there are slots for sounding notes, both kinds of note off, every
// other channel message), exclusives of both forms, texts of every type, port
// prefixes (some out of range or repeating the port in force), tempo, time and
// key signatures and markers, some of them in the middle of a measure.
std::vector<Message> Song(uint32_t seed, const std::vector<int>& channels, int count)
{
    Random random {seed};
    std::vector<Message> out;
    uint32_t time = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t r = random.Below(100);
        time += r < 30 ? 0 : (random.Below(50) == 0 ? 3000 + random.Below(9000) : random.Below(200));
        const int channel = channels[random.Below(uint32_t(channels.size()))];
        Bytes m;
        if (r < 40)
            m = Of({0x90 | channel, 30 + int(random.Below(40)), 1 + int(random.Below(127))});
        else if (r < 55)
            m = Of({0x80 | channel, 30 + int(random.Below(40)), int(random.Below(128))});
        else if (r < 62)
            m = Of({0x90 | channel, 30 + int(random.Below(40)), 0});
        else if (r < 68)
            m = Of({0xB0 | channel, int(random.Below(128)), int(random.Below(128))});
        else if (r < 70)
            m = Of({0xC0 | channel, int(random.Below(128))});
        else if (r < 72)
            m = Of({0xD0 | channel, int(random.Below(128))});
        else if (r < 74)
            m = Of({0xA0 | channel, int(random.Below(128)), int(random.Below(128))});
        else if (r < 78)
            m = Of({0xE0 | channel, int(random.Below(128)), int(random.Below(128))});
        else if (r < 81) {
            const bool packet = random.Below(3) == 0;
            Bytes payload;
            for (uint32_t k = random.Below(8); k > 0; --k)
                payload.push_back(static_cast<uint8_t>(random.Below(128)));
            if (!packet)
                payload.push_back(0xF7);
            m = Cat({Of({packet ? 0xF7 : 0xF0}), Vlq(uint32_t(payload.size())), payload});
        } else if (r < 88) {
            static const int textTypes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
            m = Meta(textTypes[random.Below(7)], Word(random));
        } else if (r < 92) {
            m = Meta(0x21, Of({int(random.Below(6))}));
        } else if (r < 95) {
            const uint32_t us = 250000 + random.Below(750000);
            m = Meta(0x51, Of({int(us >> 16), int((us >> 8) & 0xFF), int(us & 0xFF)}));
        } else if (r < 97) {
            m = Meta(0x58, Of({1 + int(random.Below(7)), int(random.Below(5)), 24, 8}));
        } else if (r < 99) {
            m = Meta(0x59, Of({(int(random.Below(15)) - 7) & 0xFF, int(random.Below(2))}));
        } else {
            for (int k = 0; k < 140; ++k)
                out.push_back({time, Of({0x90 | channel, int(random.Below(128)), 1 + int(random.Below(127))})});
            continue;
        }
        out.push_back({time, m});
    }
    return out;
}

// One chunk of the messages, ending at `end`; running status where a channel
// message repeats the status before it (also across exclusive and meta events,
// which do not cancel it when reading).
Bytes TrackOf(const std::vector<const Message*>& messages, uint32_t end)
{
    Bytes out;
    uint32_t last = 0;
    uint8_t running = 0;
    for (const Message* m : messages) {
        Append(out, Vlq(m->time - last));
        last = m->time;
        const uint8_t status = m->bytes[0];
        const bool channel = status < 0xF0;
        out.insert(out.end(), m->bytes.begin() + (channel && status == running ? 1 : 0), m->bytes.end());
        if (channel)
            running = status;
    }
    Append(out, Vlq(end - last));
    Append(out, Of({0xFF, 0x2F, 0x00}));
    return out;
}

Bytes AsFormat0(const std::vector<Message>& song, uint32_t end)
{
    std::vector<const Message*> all;
    for (const Message& m : song)
        all.push_back(&m);
    return File(0, 96, {TrackOf(all, end)});
}

Bytes AsFormat1(const std::vector<Message>& song, uint32_t end)
{
    std::vector<std::vector<const Message*>> chunks(17);
    for (const Message& m : song) {
        const uint8_t status = m.bytes[0];
        if (status < 0xF0) {
            chunks[size_t(1 + (status & 0x0F))].push_back(&m);
        } else if (status == 0xFF && m.bytes[1] == 0x21) {
            for (size_t c = 1; c < chunks.size(); ++c)
                chunks[c].push_back(&m);
        } else {
            chunks[0].push_back(&m);
        }
    }
    Bytes file = Header(6, 1, 17, 96);
    for (const auto& chunk : chunks)
        Append(file, Track(TrackOf(chunk, end)));
    return file;
}

std::unique_ptr<VDLFile> Import(const Bytes& file)
{
    auto song = std::make_unique<VDLFile>();
    song->NewSong();
    EXPECT_TRUE(TImportSMF(*song).ImportBuffer(file));
    return song;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::ostringstream out;
    for (const uint8_t b : bytes)
        out << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
    return out.str();
}

// The track header and every event with its position and data, one per line.
std::string Describe(const VDLFile& song, int track)
{
    std::ostringstream out;
    std::vector<uint8_t> header(VDLTrackHeader::RecordSize);
    song.Track(track).WriteTo(header);
    out << Hex(header) << "\n";
    const EventList& events = song.Events(track);
    for (int32_t e = 0; e < events.Count(); ++e) {
        const Event& event = *events.Get(e);
        out << e << ": " << int(event.kind) << ' ' << int(event.number) << ' ' << event.time << ' ' << event.gate << ' '
            << event.value << ' ' << event.measure << ':' << event.tick;
        if (event.data)
            out << ' ' << Hex(std::vector<uint8_t>(event.data.get(), event.data.get() + event.dataLength));
        out << "\n";
    }
    return out.str();
}

std::string DescribeSong(const VDLFile& song)
{
    std::vector<uint8_t> header(VDLHeader::RecordSize);
    song.header.WriteTo(header);
    std::string out = Hex(header) + "\n";
    for (int32_t i = 0; i < song.conductor.Count(); ++i) {
        std::vector<uint8_t> entry(TimeSignature::RecordSize);
        song.conductor[i].WriteTo(entry);
        out += Hex(entry) + "\n";
    }
    return out;
}

struct Case {
    const char* name;
    uint32_t seed;
    // Channels left out give empty channel tracks. Channel 10 (9 here) is in
    // every case: format 1 makes its track a rhythm track only when it plays
    // there, format 0 always.
    std::vector<int> channels;
    int messages;
    bool portsFirst = false; // the song starts with port prefixes, before any channel message
};

TEST(TImportSMFFormat0, SharedDecodingGivesTheSongOfTheSameMessagesAsFormat1)
{
    const Case cases[] = {
        {"every channel", 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 6000},
        {"a few channels, rhythm among them", 23, {0, 9, 15}, 4000},
        {"one channel", 5, {9}, 2500},
        {"port prefixes before the first channel message", 31, {2, 9, 12}, 2000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Message> song = Song(c.seed, c.channels, c.messages);
        if (c.portsFirst)
            song.insert(song.begin(), {{0, Meta(0x21, Of({1}))}, {0, Meta(0x21, Of({2}))}});
        const uint32_t end = song.back().time + 480;
        const auto format0 = Import(AsFormat0(song, end));
        const auto format1 = Import(AsFormat1(song, end));
        ASSERT_EQ(format0->TrackCount(), TImportSMF::Format0Passes);
        ASSERT_EQ(format1->TrackCount(), TImportSMF::Format0Passes);
        EXPECT_EQ(DescribeSong(*format0), DescribeSong(*format1));
        EXPECT_GT(format0->conductor.Count(), 3);
        for (int t = 0; t < TImportSMF::Format0Passes; ++t) {
            SCOPED_TRACE("track " + std::to_string(t));
            EXPECT_EQ(Describe(*format0, t), Describe(*format1, t));
        }
        // The channel tracks hold what the file has for them; the rhythm track is there either way.
        EXPECT_GT(format0->Events(2 + c.channels[0]).Count(), 100);
        EXPECT_EQ(format0->Track(11).mode, TRACK_RHYTHM);
    }
}

} // namespace
