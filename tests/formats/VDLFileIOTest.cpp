/*
 * Builds songs in memory, turns them into native bytes, and checks the writer, the loader and the
 * file replacement through those bytes. Two songs carry most tests: the plain new song and a
 * three-track one, which also has a hex fixture on disk. Loader tests copy the small song's bytes,
 * patch one place found through the offset table, and check the result code and then the state of
 * the song. Save tests run in a per-test temporary folder and compare whole files, so a
 * half-written or stray file shows up. Two of them fork a child, so that a size limit or a kill
 * hits only the saving process.
 */
#include "formats/VDLFileIO.h"
#include "model/LittleEndian.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// A path that cannot be opened gives an empty vector rather than an error, so a missing file shows
// up as a mismatch in the caller's comparison.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so a shorter content leaves no tail of a longer one. The stream closes on
// return, so the bytes are in the file before the caller goes on.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reverses ToHex: tokens are split at any whitespace, so line breaks in the fixture carry no
// meaning. A token that does not start as a hex number makes std::stoul throw, which fails the
// test.
Bytes ParseHex(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        out.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    return out;
}

std::string ToHex(const Bytes& bytes)
{
    std::string out;
    // Two digits and the terminating NUL need three of the four characters.
    char cell[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02X", bytes[i]);
        out += cell;
        // Sixteen bytes go on a line and the last byte ends its line too: 18 bytes give one line
        // of 16 and one of 2. Empty input gives an empty string.
        out += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
    }
    return out;
}

// For a note the kind is the key itself: Make(60, 0, 1920, 240, 100) is key 60 at tick 1920 with
// gate 240 and value 100, and 60 is the first byte of its record.
std::unique_ptr<Event> Make(uint8_t kind, uint8_t number, uint32_t time, uint16_t gate, uint16_t value)
{
    return std::make_unique<Event>(kind, number, time, gate, value);
}

// Takes the event over and hands it back, so that a call can sit directly inside Append.
std::unique_ptr<Event> WithData(std::unique_ptr<Event> event, const Bytes& data)
{
    event->SetData(data);
    return event;
}

// A new song cut to three tracks, track 1 holding an exclusive message, a
// text, a note and the end.
void MakeSmallSong(VDLFile& song)
{
    song.NewSong();
    // Only the count changes; tracks 0 and 2 keep what NewSong gave them. The saved file is 768 +
    // 3 * 4 + 148 + 194 + 218 + 164 = 1504 bytes.
    song.header.trackCount = 3;
    song.header.SetTitle("Small");
    EventList& events = song.Events(1);
    events.Clear();
    events.Append(WithData(Make(EVENT_EXCLUSIVE, 0, 0, 0, 0), {0xF0, 0x43, 0x10, 0x4C, 0xF7}));
    const char text[] = "Text Message";
    // sizeof counts the terminating NUL, so 13 bytes are stored for 12 letters. The fixture test
    // relies on that length.
    events.Append(WithData(Make(EVENT_TEXT, 0, 480, 0, 0), Bytes(text, text + sizeof text)));
    events.Append(Make(60, 0, 1920, 240, 100));
    // The events are appended in rising time order, 0, 480, 1920, 3840, which the loader demands
    // of a file: a step back in time counts as damage.
    events.Append(Make(EVENT_END, 0, 3840, 0, 0));
    events.Normalize();
}

// The fixture is hex text rather than binary, so a change of format can be read in a text diff.
const std::string FixturePath = std::string(VARDEL_TEST_DATA_DIR) + "/fixtures/small_song.vdl.hex";

Bytes SmallSongBytes()
{
    VDLFile song;
    MakeSmallSong(song);
    return VDLFileIO::ToBytes(song);
}

// The quotes keep a path with spaces in one piece. Because of -f a missing folder is no error,
// which lets TempDir call this before the folder exists.
void RemoveTree(const std::string& dir)
{
    const std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "cannot remove " << dir;
}

// The process id keeps test runs going on at the same time apart. Ids are reused, so leftovers of
// an earlier run under the same name are removed before the folder is made.
std::string TempDir(const std::string& name)
{
    std::string dir = ::testing::TempDir() + "/vdl-" + name + "-" + std::to_string(::getpid());
    RemoveTree(dir);
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

// Names come in the order of readdir, which is unspecified, so a caller expecting more than one
// must sort them. Only "." and ".." are skipped, so a temporary file with a leading dot would
// still be counted. A folder that cannot be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d)) {
            if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                names.push_back(entry->d_name);
        }
        ::closedir(d);
    }
    return names;
}

// Equality here means equal saved bytes; a difference in something the writer does not store goes
// unnoticed.
void ExpectSameSong(VDLFile& a, VDLFile& b) { EXPECT_EQ(VDLFileIO::ToBytes(a), VDLFileIO::ToBytes(b)); }

// The offset table follows the 768-byte header with four bytes per track, so the entry of track 2
// is at 776. The result counts from the start of the file.
uint32_t TrackOffset(const Bytes& file, int track) { return LittleEndian::Read32(file.data() + 768 + 4 * track); }
// Overwrites in place and never grows the vector; the four bytes at the given position must
// already exist.
void Put32(Bytes& file, size_t at, uint32_t value) { LittleEndian::Write32(file.data() + at, value); }
void Put16(Bytes& file, size_t at, uint16_t value) { LittleEndian::Write16(file.data() + at, value); }

} // namespace

TEST(VDLFileIO, NewSongSavesToTheExactLayout)
{
    VDLFile song;
    song.NewSong();
    const Bytes file = VDLFileIO::ToBytes(song);
    // Header and table, 18 track records, and 4 + 2 * 80 bytes of conductor.
    const uint32_t track0 = 128 + 10 + 10;      // tempo, end
    const uint32_t track1 = 128 + 3 * 10;       // two setup controls, end
    const uint32_t channelTrack = 128 + 9 * 10; // eight setup events, end
    // The sum is 768 + 72 + 148 + 158 + 3488 + 164 = 4798 bytes, the size the round-trip and
    // disk-full tests use as a plain number.
    ASSERT_EQ(file.size(), 768 + 18 * 4 + track0 + track1 + 16 * channelTrack + 4 + 160);
    EXPECT_EQ(std::memcmp(file.data(), "VRDL0101", 8), 0);
    EXPECT_EQ(LittleEndian::Read16(file.data() + 8), 480);
    EXPECT_EQ(LittleEndian::Read16(file.data() + 10), 18);
    // Records follow the table and each other without gaps, so adding up their sizes must give
    // each offset in turn and finally, at 4634, the conductor block.
    uint32_t expected = 768 + 18 * 4;
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TrackOffset(file, i), expected);
        const uint32_t size = i == 0 ? track0 : i == 1 ? track1 : channelTrack;
        EXPECT_EQ(LittleEndian::Read32(file.data() + expected), size); // recordSize
        // Writing also leaves the sizes and the conductor offset in the song object, so this must
        // run after ToBytes.
        EXPECT_EQ(song.Track(i).recordSize, size);
        expected += size;
    }
    EXPECT_EQ(static_cast<uint32_t>(LittleEndian::Read32(file.data() + 512)), expected);
    EXPECT_EQ(song.header.conductorOffset, static_cast<int32_t>(expected));
    // The block starts with its length in bytes, not its number of entries: two entries of 80
    // bytes give 160.
    EXPECT_EQ(LittleEndian::Read32(file.data() + expected), 160u);
    // The last event of each record is a 10-byte EVENT_END.
    EXPECT_EQ(file[TrackOffset(file, 0) + track0 - 10], EVENT_END);
}

TEST(VDLFileIO, SmallSongMatchesItsFixture)
{
    const Bytes file = SmallSongBytes();
    // With this variable set the fixture is rewritten first, so the comparison below then holds by
    // itself and only the layout checks still test something. The temporary stream is closed at
    // the end of its statement, before the file is read again.
    if (std::getenv("VARDEL_WRITE_FIXTURES")) {
        std::ofstream(FixturePath) << ToHex(file);
    }
    std::ifstream in(FixturePath);
    ASSERT_TRUE(in.good()) << FixturePath;
    std::stringstream text;
    text << in.rdbuf();
    const Bytes fixture = ParseHex(text.str());
    EXPECT_EQ(file, fixture);

    // Record sizes: exclusive 10 + 4 + 5, text 10 + 4 + 13, note 10, end 10.
    const uint32_t track1 = TrackOffset(fixture, 1);
    EXPECT_EQ(LittleEndian::Read32(fixture.data() + track1), 128u + 19 + 27 + 10 + 10);
    // The distance to the next record equals the stored size, 194, so nothing lies between the two
    // records.
    EXPECT_EQ(TrackOffset(fixture, 2) - track1, 128u + 19 + 27 + 10 + 10);
    // Skips the 128-byte track header. An event has a 10-byte fixed part; one with data adds a
    // 4-byte length at 10 and the data from 14 on, so the exclusive message takes 10 + 4 + 5 = 19
    // bytes and the text after it 27.
    const uint8_t* ex = fixture.data() + track1 + 128;
    EXPECT_EQ(ex[0], EVENT_EXCLUSIVE);
    EXPECT_EQ(LittleEndian::Read32(ex + 10), 5u);
    EXPECT_EQ(ex[14], 0xF0);
    const uint8_t* text1 = ex + 19;
    EXPECT_EQ(text1[0], EVENT_TEXT);
    EXPECT_EQ(LittleEndian::Read32(text1 + 2), 480u);
    EXPECT_EQ(LittleEndian::Read32(text1 + 10), 13u);
    // Comparing 13 bytes includes the NUL.
    EXPECT_EQ(std::memcmp(text1 + 14, "Text Message", 13), 0);
    const uint8_t* note = text1 + 27;
    EXPECT_EQ(note[0], 60);
    EXPECT_EQ(LittleEndian::Read32(note + 2), 1920u);
    EXPECT_EQ(LittleEndian::Read16(note + 6), 240);
    EXPECT_EQ(LittleEndian::Read16(note + 8), 100);

    // The fixture loads back into the same song.
    VDLFile loaded;
    ASSERT_EQ(VDLFileIO::LoadFromMemory(fixture, loaded), VDL_OK);
    VDLFile original;
    MakeSmallSong(original);
    ExpectSameSong(loaded, original);
}

TEST(VDLFileIO, SaveAndLoadRoundTrip)
{
    const std::string dir = TempDir("roundtrip");
    const std::string path = dir + "/song.vdl";
    VDLFile song;
    song.NewSong();
    ASSERT_EQ(VDLFileIO::Save(path, song), VDL_OK);
    EXPECT_EQ(ReadFile(path).size(), 4798u);

    VDLFile loaded;
    loaded.NewSong();
    // If loading merged tracks instead of replacing them, this note would survive and the byte
    // comparison would fail.
    loaded.Events(2).Insert(Make(61, 0, 0, 1, 1), Position(3, 0)); // something to be replaced
    loaded.Events(2).Normalize();
    ASSERT_EQ(VDLFileIO::Load(path, loaded), VDL_OK);
    ExpectSameSong(loaded, song);
    EXPECT_EQ(loaded.conductor.Count(), 2);
    EXPECT_EQ(loaded.conductor[1].Mark(), "Start");
    // Cached positions are recomputed: the end of track 0 sits on the first barline.
    const EventList& track0 = loaded.Events(0);
    EXPECT_EQ(track0.Get(track0.Count() - 1)->GetPosition(), Position(1, 0));
    // Slots past the file's 18 tracks must also come out as empty tracks, which means a single
    // EVENT_END and not an empty list.
    for (int i = 18; i < VDLFile::SlotCount; ++i) {
        ASSERT_EQ(loaded.Events(i).Count(), 1);
        EXPECT_EQ(loaded.Events(i).Get(0)->kind, EVENT_END);
    }
    EXPECT_EQ(FilesIn(dir).size(), 1u); // no temporary file left behind
    RemoveTree(dir);
}

TEST(VDLFileIO, HeaderChecks)
{
    const Bytes good = SmallSongBytes();
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        int result;
    };
    // 64 tracks are refused for the count alone, while 63 pass that check and fail only because
    // the table does not fit.
    const std::vector<Case> cases = {
        {"lower-case magic is accepted", [](Bytes& b) { std::memcpy(b.data(), "vrdl0101", 8); }, VDL_OK},
        {"other magic", [](Bytes& b) { b[4] = 'X'; }, VDL_BAD_HEADER},
        {"64 tracks", [](Bytes& b) { Put16(b, 10, 64); }, VDL_TOO_MANY_TRACKS},
        {"63 tracks whose table runs past the end",
            [](Bytes& b) {
                Put16(b, 10, 63);
                // A table of 63 entries would end at 768 + 252 = 1020; the file is cut to 1016
                // bytes, exactly one entry short.
                b.resize(768 + 4 * 62);
            },
            VDL_BAD_OFFSET_TABLE},
        {"header cut", [](Bytes& b) { b.resize(767); }, VDL_BAD_HEADER},
        {"empty file", [](Bytes& b) { b.clear(); }, VDL_BAD_HEADER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        c.change(file);
        VDLFile song;
        EXPECT_EQ(VDLFileIO::LoadFromMemory(file, song), c.result);
    }
}

TEST(VDLFileIO, WithoutConductorBlockTheNewSongConductorIsUsed)
{
    Bytes file = SmallSongBytes();
    const uint32_t conductor = LittleEndian::Read32(file.data() + 512);
    // Offset 0 stands for "no conductor block". The block is the last thing in the file, so
    // cutting at its old offset removes it and nothing else.
    Put32(file, 512, 0);
    file.resize(conductor);
    VDLFile song;
    song.NewSong();
    // A leftover signature in the target song: it must be gone after the load, which the count of
    // 2 below shows.
    TimeSignature odd;
    odd.measure = 5;
    odd.numerator = 3;
    song.conductor.Set(odd);
    ASSERT_EQ(VDLFileIO::LoadFromMemory(file, song), VDL_OK);
    ASSERT_EQ(song.conductor.Count(), 2);
    EXPECT_EQ(song.conductor[0].Mark(), "Setup");
    EXPECT_EQ(song.conductor[1].measure, 1);
    EXPECT_EQ(song.conductor[1].Mark(), "Start");
}

// One case per fault class of damaged native files.
TEST(VDLFileIO, DamagedFilesFailAndLeaveTheSongAsItWas)
{
    const Bytes good = SmallSongBytes();
    const uint32_t t1 = TrackOffset(good, 1);
    const size_t firstEvent1 = t1 + 128; // the exclusive message
    const uint32_t conductorAt = LittleEndian::Read32(good.data() + 512);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        int result;
    };
    // In the undamaged file, track 1's record runs from 928 to 1122, track 2's to 1340 and the
    // conductor to 1504. The data length of 200 would therefore still end inside the file, at
    // 1270, and is caught only by a check against the record's end. Likewise 81 conductor bytes
    // are present but are no whole number of entries.
    const std::vector<Case> cases = {
        {"V1 cut inside a track record", [&](Bytes& b) { b.resize(t1 + 140); }, VDL_DAMAGED},
        {"V1 cut inside the conductor", [&](Bytes& b) { b.resize(conductorAt + 50); }, VDL_DAMAGED},
        {"V2 offset far past the end", [](Bytes& b) { Put32(b, 768 + 4, 0xFFFFFFF0); }, VDL_DAMAGED},
        {"V2 offset inside the header", [](Bytes& b) { Put32(b, 768 + 4, 100); }, VDL_DAMAGED},
        {"V2 offset inside the table", [](Bytes& b) { Put32(b, 768 + 4, 770); }, VDL_DAMAGED},
        {"V3 record size below 128", [&](Bytes& b) { Put32(b, t1, 16); }, VDL_DAMAGED},
        {"V3 record size past the end", [&](Bytes& b) { Put32(b, t1, uint32_t(b.size())); }, VDL_DAMAGED},
        {"V4 data length FFFFFFFF", [&](Bytes& b) { Put32(b, firstEvent1 + 10, 0xFFFFFFFF); }, VDL_DAMAGED},
        {"V4 data length past the record", [&](Bytes& b) { Put32(b, firstEvent1 + 10, 200); }, VDL_DAMAGED},
        {"V5 conductor count F0FFFFFF", [&](Bytes& b) { Put32(b, conductorAt, 0xFFFFFFF0); }, VDL_DAMAGED},
        {"V5 conductor count not a multiple of 80", [&](Bytes& b) { Put32(b, conductorAt, 81); }, VDL_DAMAGED},
        {"V6 negative conductor offset", [](Bytes& b) { Put32(b, 512, 0xFFFFFFFF); }, VDL_DAMAGED},
        {"V6 conductor offset past the end", [](Bytes& b) { Put32(b, 512, uint32_t(b.size())); }, VDL_DAMAGED},
        {"V6 conductor offset inside the header", [](Bytes& b) { Put32(b, 512, 600); }, VDL_DAMAGED},
        {"V7 resolution 0", [](Bytes& b) { Put16(b, 8, 0); }, VDL_DAMAGED},
        {"resolution that no MIDI file division can hold", [](Bytes& b) { Put16(b, 8, 0xFBE0); }, VDL_DAMAGED},
        {"V8 WRD track 200", [](Bytes& b) { Put16(b, 12, 200); }, VDL_DAMAGED},
        {"V8 port C8", [&](Bytes& b) { b[t1 + 17] = 0xC8; }, VDL_DAMAGED},
        {"V8 channel 16", [&](Bytes& b) { b[t1 + 18] = 16; }, VDL_DAMAGED},
        {"V8 mode 7", [&](Bytes& b) { b[t1 + 16] = 7; }, VDL_DAMAGED},
        {"events going back in time", [&](Bytes& b) { Put32(b, firstEvent1 + 19 + 2, 0xFFFF); }, VDL_DAMAGED},
        {"event cut by the record end",
            [&](Bytes& b) {
                // Record ends 4 bytes into the end event.
                Put32(b, t1, LittleEndian::Read32(b.data() + t1) - 6);
            },
            VDL_DAMAGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        c.change(file);
        // The target holds a note that is not in the file, so that a load which changes some
        // tracks before it finds the damage is noticed.
        VDLFile song;
        song.NewSong();
        song.Events(3).Insert(Make(62, 0, 0, 10, 10), Position(0, 100));
        song.Events(3).Normalize();
        const Bytes before = VDLFileIO::ToBytes(song);
        // Check sees only the bytes and must reach the same verdict as the real load.
        EXPECT_EQ(VDLFileIO::Check(file), c.result);
        EXPECT_EQ(VDLFileIO::LoadFromMemory(file, song), c.result);
        EXPECT_EQ(VDLFileIO::ToBytes(song), before);
    }
}

// Values the file may hold that are kept as they are, or put into shape.
TEST(VDLFileIO, OddButHarmlessFilesLoad)
{
    const Bytes good = SmallSongBytes();
    const uint32_t t1 = TrackOffset(good, 1);
    const uint32_t t2 = TrackOffset(good, 2);
    const uint32_t conductorAt = LittleEndian::Read32(good.data() + 512);

    {
        SCOPED_TRACE("V2 offset 0 leaves the track empty; two tracks may share a record");
        Bytes file = good;
        Put32(file, 768 + 4 * 1, 0);
        // Track 0 now points at track 2's record, and its own former record is left in the file
        // with nothing pointing to it, which is no error either.
        Put32(file, 768 + 4 * 0, t2);
        VDLFile song;
        song.NewSong();
        ASSERT_EQ(VDLFileIO::LoadFromMemory(file, song), VDL_OK);
        ASSERT_EQ(song.Events(1).Count(), 1);
        EXPECT_EQ(song.Events(1).Get(0)->kind, EVENT_END);
        EXPECT_EQ(song.Events(0).Count(), song.Events(2).Count());
        EXPECT_EQ(song.Track(0).Name(), song.Track(2).Name());
    }
    {
        SCOPED_TRACE("V8 module FF and port/channel 255 (no output) are valid");
        Bytes file = good;
        file[t1 + 32] = 0xFF;
        file[t1 + 17] = 0xFF;
        file[t1 + 18] = 0xFF;
        VDLFile song;
        ASSERT_EQ(VDLFileIO::LoadFromMemory(file, song), VDL_OK);
        EXPECT_EQ(song.Track(1).module, 0xFF);
        EXPECT_EQ(song.Track(1).channel, 0xFF);
    }
    {
        SCOPED_TRACE("V9 texts without NUL are bounded by their fields");
        Bytes file = good;
        std::memset(file.data() + 256, 'T', 256);
        std::memset(file.data() + t1 + 64, 'A', 64);
        VDLFile song;
        ASSERT_EQ(VDLFileIO::LoadFromMemory(file, song), VDL_OK);
        EXPECT_EQ(song.header.Title(), std::string(127, 'T'));
        EXPECT_EQ(song.header.Copyright(), std::string(127, 'T'));
        EXPECT_EQ(song.Track(1).Name(), std::string(63, 'A'));
    }
    {
        SCOPED_TRACE("V10-V12 plug-in and exclusive blocks and extreme times load unchanged");
        VDLFile song;
        MakeSmallSong(song);
        Bytes plugin(70, 0);
        LittleEndian::Write16(plugin.data() + 64, 0xFFFF);
        EventList& events = song.Events(2);
        events.Clear();
        events.Append(WithData(Make(EVENT_PLUGIN, 0, 0, 0, 0), plugin));
        events.Append(WithData(Make(EVENT_EXCLUSIVE, 0, 0, 0, 0), Bytes(10000, 0x41)));
        // This time has its top bit set and would be negative as a signed number, so it would seem
        // to lie before the events at 0. The end event has the same time, which the order allows.
        events.Append(Make(60, 0, 0xF0FFFFFF, 0xFFFF, 100));
        events.Append(Make(EVENT_END, 0, 0xF0FFFFFF, 0, 0));
        events.Normalize();
        const Bytes file = VDLFileIO::ToBytes(song);
        VDLFile loaded;
        ASSERT_EQ(VDLFileIO::LoadFromMemory(file, loaded), VDL_OK);
        ExpectSameSong(loaded, song);
        EXPECT_EQ(loaded.Events(2).Get(1)->dataLength, 10000);
    }
    {
        SCOPED_TRACE("V13 conductor nonsense is repaired");
        Bytes file = good;
        // Entry 0 becomes measure 7 with 0/0, entry 1 stays measure 1.
        Put16(file, conductorAt + 4, 7);
        file[conductorAt + 4 + 2] = 0;
        file[conductorAt + 4 + 3] = 0;
        VDLFile song;
        ASSERT_EQ(VDLFileIO::LoadFromMemory(file, song), VDL_OK);
        // The file now lists measure 7 before measure 1; the loader must sort the entries and turn
        // the impossible 0/0 into 4/4.
        ASSERT_TRUE(song.conductor.IsWellFormed());
        ASSERT_EQ(song.conductor.Count(), 2);
        EXPECT_EQ(song.conductor[0].measure, 1);
        EXPECT_EQ(song.conductor[1].measure, 7);
        EXPECT_EQ(song.conductor[1].numerator, 4);
        EXPECT_EQ(song.conductor[1].denominator, 4);
    }
    {
        SCOPED_TRACE("a record without EVENT_END ends at its last event");
        Bytes file = good;
        // The size drops from 194 to 184, which puts the 10-byte end event outside the record. The
        // loader supplies an end at the time of the last event left, the note at 1920, so the
        // count is 4 again.
        Put32(file, t1, LittleEndian::Read32(file.data() + t1) - 10);
        VDLFile song;
        ASSERT_EQ(VDLFileIO::LoadFromMemory(file, song), VDL_OK);
        const EventList& events = song.Events(1);
        ASSERT_EQ(events.Count(), 4);
        EXPECT_EQ(events.Get(3)->kind, EVENT_END);
        EXPECT_EQ(events.Get(3)->time, 1920u);
    }
    {
        SCOPED_TRACE("bytes after the EVENT_END inside a record are ignored");
        Bytes file = good;
        // Inserting at the start of track 2's record adds six bytes behind track 1's end event.
        // Track 1's size must then grow by 6 and the two later offsets, track 2 and conductor,
        // move by 6, or the file would be damaged in another way.
        file.insert(file.begin() + t2, 6, 0xEE);
        Put32(file, t1, LittleEndian::Read32(file.data() + t1) + 6);
        Put32(file, 768 + 8, t2 + 6);
        Put32(file, 512, conductorAt + 6);
        VDLFile song;
        ASSERT_EQ(VDLFileIO::LoadFromMemory(file, song), VDL_OK);
        EXPECT_EQ(song.Events(1).Count(), 4);
    }
}

TEST(VDLFileIO, LoadFailsForMissingAndNonRegularFiles)
{
    VDLFile song;
    song.NewSong();
    EXPECT_EQ(VDLFileIO::Load("/nonexistent/x.vdl", song), VDL_CANNOT_OPEN);
    EXPECT_EQ(VDLFileIO::Load("/", song), VDL_CANNOT_OPEN);
    // This device never reaches an end of file, so the loader has to turn it down by its type
    // before trying to read it whole.
    EXPECT_EQ(VDLFileIO::Load("/dev/zero", song), VDL_CANNOT_OPEN);
    EXPECT_EQ(song.TrackCount(), 18);
}

// Saving never damages the file it replaces.
class SafeSave : public ::testing::Test {
protected:
    // The file on disk is the small song and the one to be saved is the new song, 1504 against
    // 4798 bytes, so each test can tell which of the two it finds.
    void SetUp() override
    {
        dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = dir + "/song.vdl";
        old = SmallSongBytes();
        WriteFile(path, old);
        song.NewSong();
    }
    // Runs after a failed ASSERT as well, so the folder does not stay behind.
    void TearDown() override { RemoveTree(dir); }
    std::string dir;
    std::string path;
    Bytes old;
    VDLFile song;
};

TEST_F(SafeSave, ReplacesTheFileAndKeepsItsPermissions)
{
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(VDLFileIO::Save(path, song), VDL_OK);
    EXPECT_EQ(ReadFile(path), VDLFileIO::ToBytes(song));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // A replacement file made with default permissions would lose the 0640 set above.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(dir).size(), 1u);
}

TEST_F(SafeSave, ThroughASymbolicLinkTheLinkStays)
{
    const std::string link = dir + "/link.vdl";
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    // Renaming a new file onto the link's own name would put a regular file in its place; the save
    // has to replace the file the link points to. lstat looks at the link itself, where stat would
    // follow it.
    ASSERT_EQ(VDLFileIO::Save(link, song), VDL_OK);
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFile(path), VDLFileIO::ToBytes(song));
}

TEST_F(SafeSave, DiskFullFailsAndKeepsTheOldFile)
{
    // The child may write at most 1000 bytes per file: the new song (4798
    // bytes) does not fit, as on a full disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Set after the fork, the limit binds only the child. With SIGXFSZ ignored, a write past
        // it returns an error instead of killing the process, which is how a full disk looks to
        // the writer.
        rlimit limit {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(VDLFileIO::Save(path, song));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this must hold before the result of Save is
    // read from the status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), VDL_WRITE_FAILED);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string> {"song.vdl"});
}

TEST_F(SafeSave, FolderThatCannotTakeFilesFails)
{
    // Root ignores permission bits, so use folders that refuse files for everyone:
    // a "folder" that is a regular file, and a process folder of /proc.
    EXPECT_EQ(VDLFileIO::Save(path + "/inside.vdl", song), VDL_CANNOT_OPEN);
    EXPECT_EQ(ReadFile(path), old);
    // The process name can be written in place, so an unchanged name shows that Save did not fall
    // back to overwriting the target directly.
    const Bytes comm = ReadFile("/proc/self/comm");
    EXPECT_EQ(VDLFileIO::Save("/proc/self/comm", song), VDL_CANNOT_OPEN);
    EXPECT_EQ(ReadFile("/proc/self/comm"), comm);
    if (::geteuid() != 0) {
        ::chmod(dir.c_str(), 0555);
        // The old file itself is still writable; only making a new name in the folder is refused.
        // The permissions are put back right after, because TearDown could not empty the folder
        // without them.
        EXPECT_EQ(VDLFileIO::Save(path, song), VDL_CANNOT_OPEN);
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(ReadFile(path), old);
    }
}

TEST_F(SafeSave, FailedRenameRemovesTheTemporaryFile)
{
    const std::string folderTarget = dir + "/taken";
    ASSERT_EQ(::mkdir(folderTarget.c_str(), 0755), 0);
    const std::string keep = folderTarget + "/keep";
    WriteFile(keep, old);
    // A file cannot be renamed onto a folder, so everything up to the last step succeeds and only
    // the replacement fails. That is why the result is VDL_WRITE_FAILED here and not
    // VDL_CANNOT_OPEN.
    EXPECT_EQ(VDLFileIO::Save(folderTarget, song), VDL_WRITE_FAILED);
    EXPECT_EQ(ReadFile(keep), old);
    std::vector<std::string> names = FilesIn(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"song.vdl", "taken"}));
}

TEST_F(SafeSave, KilledSaveLeavesTheOldOrTheNewFile)
{
    // A big song takes a while to write and sync; kill the saving process at
    // many points and check that the file is always one of the two whole files.
    for (int i = 0; i < 20000; ++i)
        song.Events(2).Append(Make(static_cast<uint8_t>(i % 128), 0, 2000 + uint32_t(i), 10, 100));
    song.Events(2).Normalize();
    // The song does not change any more, so this one copy is what each completed save in the child
    // must produce.
    const Bytes fresh = VDLFileIO::ToBytes(song);
    int sawOld = 0, sawNew = 0;
    // The wait before the kill grows by 200 microseconds a round, from 0 to 7800, to hit different
    // stages of a save.
    for (int round = 0; round < 40; ++round) {
        // Starting from the old file in each round makes the new content proof that this round's
        // child finished a replacement.
        WriteFile(path, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot return into the test framework; only
            // the kill ends it.
            for (;;)
                VDLFileIO::Save(path, song);
        }
        ::usleep(static_cast<useconds_t>(200 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Read only after waitpid has returned, when the child can no longer change the file.
        // Temporary files of killed saves are not checked here; TearDown removes them with the
        // folder.
        const Bytes now = ReadFile(path);
        const bool isOld = now == old;
        const bool isNew = now == fresh;
        EXPECT_TRUE(isOld || isNew) << "round " << round << ": " << now.size() << " bytes";
        sawOld += isOld;
        sawNew += isNew;
    }
    // How many rounds end either way depends on the machine's speed, so the counts are printed and
    // not tested.
    std::printf("killed saves: %d left the old file, %d the new one\n", sawOld, sawNew);
}
