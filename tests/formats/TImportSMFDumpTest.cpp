// The import's whole result for generated files that use every kind of
// message, event for event, against a stored dump: the song header, the
// conductor, each track header and every event with its position and data,
// kept as one digest per part. The dump was written by an earlier build of the
// import, so a change in how the import makes and stores its events must give
// exactly the same song. VARDEL_WRITE_FIXTURES=1 rewrites the dump.
#include "formats/TImportSMF.h"
#include "SmfBytes.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace SmfBytes;

namespace {

const std::string DumpPath = std::string(VARDEL_TEST_DATA_DIR) + "/fixtures/smf_import_dump.txt";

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

Bytes Text(Random& random)
{
    Bytes text;
    const uint32_t length = random.Below(12);
    for (uint32_t i = 0; i < length; ++i)
        text.push_back(static_cast<uint8_t>('a' + random.Below(26)));
    return text;
}

// A delta time: mostly short, sometimes zero, now and then several measures.
uint32_t Delta(Random& random)
{
    const uint32_t r = random.Below(100);
    if (r < 30)
        return 0;
    if (r < 97)
        return random.Below(240);
    return 2000 + random.Below(20000);
}

// Messages of every kind on the given channels: notes that overlap on one key
// and more notes at once than the table of sounding notes holds, both kinds of
// note off, running status kept or written again, controllers, programs, both
// pressures, pitch bend, F0 and F7 exclusives, texts of every type, port
// prefixes (some out of range), tempo, time and key signatures and markers
// (some of them unusable).
Bytes Messages(Random& random, int count, std::initializer_list<int> channels)
{
    const std::vector<int> channelList(channels);
    Bytes out;
    uint8_t running = 0;
    auto status = [&](uint8_t s) {
        if (s != running || random.Below(4) == 0)
            out.push_back(s);
        running = s;
    };
    std::vector<std::pair<int, int>> sounding; // channel, key
    int channel = channelList[0];
    for (int i = 0; i < count; ++i) {
        Append(out, Vlq(Delta(random)));
        const uint32_t r = random.Below(100);
        if (r < 4 && channelList.size() > 1) {
            channel = channelList[random.Below(static_cast<uint32_t>(channelList.size()))];
            Append(out, Of({0xB0 | channel, 10, int(random.Below(128))}));
            running = static_cast<uint8_t>(0xB0 | channel);
        } else if (r < 34) {
            const int key = 40 + int(random.Below(24));
            status(static_cast<uint8_t>(0x90 | channel));
            Append(out, Of({key, 1 + int(random.Below(127))}));
            sounding.emplace_back(channel, key);
        } else if (r < 54) {
            int key = 40 + int(random.Below(24));
            int offChannel = channel;
            if (!sounding.empty() && random.Below(5) != 0) {
                const size_t which = random.Below(static_cast<uint32_t>(sounding.size()));
                offChannel = sounding[which].first;
                key = sounding[which].second;
                sounding.erase(sounding.begin() + static_cast<long>(which));
            }
            if (random.Below(2)) {
                status(static_cast<uint8_t>(0x80 | offChannel));
                Append(out, Of({key, int(random.Below(128))}));
            } else {
                status(static_cast<uint8_t>(0x90 | offChannel));
                Append(out, Of({key, 0}));
            }
        } else if (r < 62) {
            status(static_cast<uint8_t>(0xB0 | channel));
            Append(out, Of({int(random.Below(128)), int(random.Below(128))}));
        } else if (r < 65) {
            status(static_cast<uint8_t>(0xC0 | channel));
            Append(out, Of({int(random.Below(128))}));
        } else if (r < 68) {
            status(static_cast<uint8_t>(0xD0 | channel));
            Append(out, Of({int(random.Below(128))}));
        } else if (r < 71) {
            status(static_cast<uint8_t>(0xA0 | channel));
            Append(out, Of({int(random.Below(128)), int(random.Below(128))}));
        } else if (r < 77) {
            status(static_cast<uint8_t>(0xE0 | channel));
            Append(out, Of({int(random.Below(128)), int(random.Below(128))}));
        } else if (r < 80) {
            const bool continued = random.Below(3) == 0;
            Bytes payload;
            const uint32_t length = random.Below(8);
            for (uint32_t k = 0; k < length; ++k)
                payload.push_back(static_cast<uint8_t>(random.Below(128)));
            if (!continued)
                payload.push_back(0xF7);
            out.push_back(continued ? 0xF7 : 0xF0);
            Append(out, Vlq(static_cast<uint32_t>(payload.size())));
            Append(out, payload);
        } else if (r < 88) {
            static const int textTypes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
            Append(out, Of({0xFF, textTypes[random.Below(7)]}));
            const Bytes text = Text(random);
            Append(out, Vlq(static_cast<uint32_t>(text.size())));
            Append(out, text);
        } else if (r < 90) {
            Append(out, Of({0xFF, 0x21, 0x01, int(random.Below(6))}));
        } else if (r < 93) {
            const uint32_t us = random.Below(10) == 0 ? 0 : 250000 + random.Below(750000);
            Append(out, Of({0xFF, 0x51, 0x03, int(us >> 16), int((us >> 8) & 0xFF), int(us & 0xFF)}));
        } else if (r < 95) {
            Append(out, Of({0xFF, 0x58, 0x04, int(random.Below(8)), int(random.Below(8)), 24, 8}));
        } else if (r < 97) {
            Append(out, Of({0xFF, 0x59, 0x02, (int(random.Below(19)) - 9) & 0xFF, int(random.Below(2))}));
        } else if (r < 99) {
            const Bytes text = Text(random);
            Append(out, Of({0xFF, 0x06}));
            Append(out, Vlq(static_cast<uint32_t>(text.size())));
            Append(out, text);
        } else {
            // More notes at once than there are slots for sounding notes.
            for (int k = 0; k < 140; ++k) {
                Append(out, Vlq(random.Below(3)));
                status(static_cast<uint8_t>(0x90 | channel));
                const int key = int(random.Below(128));
                Append(out, Of({key, 1 + int(random.Below(127))}));
                sounding.emplace_back(channel, key);
            }
        }
    }
    return out;
}

Bytes Format1File(uint32_t seed)
{
    Random random {seed};
    Bytes file = Header(6, 1, 7, 96);
    Append(file, Track(Cat({Messages(random, 300, {0}), EndOfTrack})));
    Append(file, Chunk("XFIH", Of({1, 2, 3, 4})));
    const std::initializer_list<int> channels[] = {{0}, {1, 2}, {9}, {3}, {4, 5, 6}};
    for (const auto& c : channels)
        Append(file, Track(Cat({Messages(random, 1500, c), EndOfTrack})));
    // A last chunk cut off in the middle of a message.
    Bytes cut = Messages(random, 400, {7});
    Append(cut, Of({0x00, 0x90, 60}));
    Append(file, Track(cut));
    return file;
}

Bytes Format0File(uint32_t seed)
{
    Random random {seed};
    return File(0, 480, {Cat({Messages(random, 4000, {0, 1, 2, 9, 10, 15}), EndOfTrack})});
}

void Hex(std::ostream& out, const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i)
        out << digits[bytes[i] >> 4] << digits[bytes[i] & 15];
}

// FNV-1a: the stored dump keeps one short digest per part instead of the
// megabytes of text it stands for.
std::string Digest(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

// One line per part of the song: the header, the conductor, and per track its
// header, every event (fields, cached position, data block) and the measure index.
std::string Dump(const char* name, const Bytes& file)
{
    VDLFile song;
    song.NewSong();
    TImportSMF import(song);
    std::ostringstream out;
    out << "file " << name << " accepted " << import.ImportBuffer(file) << "\n";
    std::ostringstream part;
    std::vector<uint8_t> header(VDLHeader::RecordSize);
    song.header.WriteTo(header);
    Hex(part, header.data(), header.size());
    out << "header " << Digest(part.str()) << "\n";
    part.str("");
    for (int32_t i = 0; i < song.conductor.Count(); ++i) {
        std::vector<uint8_t> entry(TimeSignature::RecordSize);
        song.conductor[i].WriteTo(entry);
        Hex(part, entry.data(), entry.size());
        part << "\n";
    }
    out << "conductor " << song.conductor.Count() << " " << Digest(part.str()) << "\n";
    for (int t = 0; t < song.TrackCount(); ++t) {
        part.str("");
        std::vector<uint8_t> trackHeader(VDLTrackHeader::RecordSize);
        song.Track(t).WriteTo(trackHeader);
        Hex(part, trackHeader.data(), trackHeader.size());
        part << "\n";
        const EventList& events = song.Events(t);
        for (int32_t e = 0; e < events.Count(); ++e) {
            const Event& event = *events.Get(e);
            part << int(event.kind) << ' ' << int(event.number) << ' ' << event.time << ' ' << event.gate << ' '
                 << event.value << ' ' << event.measure << ':' << event.tick;
            if (event.data) {
                part << " [" << event.dataLength << "] ";
                Hex(part, event.data.get(), static_cast<size_t>(event.dataLength));
            }
            part << "\n";
        }
        std::ostringstream measures;
        for (int32_t m = 0; m < events.MeasureCount(); ++m)
            measures << events.FirstIndexOfMeasure(m) << ' ';
        out << "track " << t << " events " << events.Count() << " length " << events.Length() << " measures "
            << events.MeasureCount() << " " << Digest(part.str()) << " " << Digest(measures.str()) << "\n";
    }
    return out.str();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TImportSMFDump, GeneratedFilesGiveTheStoredSongEventForEvent)
{
    const std::string dump = Dump("format1-seed7", Format1File(7)) + Dump("format1-seed99", Format1File(99))
        + Dump("format0-seed3", Format0File(3));
    if (std::getenv("VARDEL_WRITE_FIXTURES"))
        std::ofstream(DumpPath, std::ios::binary) << dump;
    const std::string stored = ReadAll(DumpPath);
    ASSERT_FALSE(stored.empty()) << DumpPath;
    if (dump == stored)
        return;
    // Name the first line that differs rather than printing both dumps.
    std::istringstream a(dump), b(stored);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB)
            break;
        if (!moreA || !moreB || lineA != lineB) {
            ADD_FAILURE() << "line " << line << "\n  import: " << (moreA ? lineA : "(end)")
                          << "\n  stored: " << (moreB ? lineB : "(end)");
            break;
        }
    }
}

} // namespace
