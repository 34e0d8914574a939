/*
 * Exports songs to Standard MIDI File bytes and checks them in two ways. Small songs are compared
 * with byte images assembled by hand, so each delta time and the order of events at one time
 * count. Larger ones go through an export and an import, and the events, track settings and
 * conductor that return are compared with the start. The expansion of virtual controls needs
 * module tables, which an in-memory file source supplies. The last part follows channel switches
 * inside tracks to check that notes keep their channel.
 */
#include "formats/SMFExport.h"
#include "SmfBytes.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "formats/TImportSMF.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <tuple>
#include <sstream>
#include <unistd.h>

using namespace SmfBytes;

namespace {
Bytes Str(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The channel track of a new song: name, then the setup controls of measure 0.
Bytes NewSongChannelTrack(const std::string& name, int channel)
{
    // The first number of each event is its delta time. 0x83 0x60 is 3 * 128 + 96 = 480, and the
    // next seven events follow 60 apart, the last at 900. The final delta, 0x87 0x7C = 1020, puts
    // the end of the track at 1920, the end of measure 0.
    const int cc = 0xB0 | channel;
    return Cat({MetaAt(0, 3, Str(name)), Of({0x83, 0x60, cc, 7, 100}), Of({0x3C, cc, 10, 64}),
        Of({0x3C, 0xC0 | channel, 0}), Of({0x3C, cc, 91, 40}), Of({0x3C, cc, 93, 0}), Of({0x3C, cc, 94, 0}),
        Of({0x3C, cc, 74, 64}), Of({0x3C, cc, 71, 64}), Of({0x87, 0x7C, 0xFF, 0x2F, 0x00})});
}

Bytes NewSongFile(const Bytes& setupTrack)
{
    // The same two signatures are written at both conductor entries, "Setup" at 0 and "Start" at
    // 1920, even though nothing changes between them.
    const Bytes timeSignatures = Cat({MetaAt(0, 0x59, {0, 0}), MetaAt(0, 0x58, {4, 2, 24, 8})});
    Bytes file = Header(6, 1, 18, 480);
    Append(file,
        Track(Cat({MetaAt(0, 3, Str("Untitled")), MetaAt(0, 2, Str("Copyright(C) by ?")),
            MetaAt(0, 3, Str("Conductor Track")), MetaAt(0, 6, Str("Setup")), timeSignatures,
            MetaAt(0, 0x51, {0x07, 0xA1, 0x20}), MetaAt(1920, 6, Str("Start")), timeSignatures, EndOfTrack})));
    Append(file, Track(setupTrack));
    // Tracks 2 to 17 use channels 0 to 15, so track 11 has channel index 9, the rhythm channel,
    // and its own name. Together with the conductor and setup tracks this makes the 18 chunks the
    // header announces.
    for (int track = 2; track < 18; ++track) {
        const std::string name = track == 11 ? "CH #10 (Rhythm channel)" : "CH #" + std::to_string(track - 1);
        Append(file, Track(NewSongChannelTrack(name, track - 2)));
    }
    return file;
}

// Holds just enough module tables for the exporter to expand the controls used here. The files
// must be added before LoadModules reads them, and files is declared before manager so that it
// exists first and is destroyed last.
struct Modules {
    MemoryFileSource files;
    ModuleManager manager {&files};
    Modules()
    {
        files.Add("m/a.mtb", "[35]\nvcontrol=c.txt\n");
        files.Add("m/c.txt",
            "[150]\nname=Channel Pressure\ndata=_D0 _P1\n"
            "[151]\nname=Polyphonic Pressure\ndata=_A0 _P2 _P1\n"
            "[160]\nname=GM System On\ndata=0xF0 0x7E 0x7F 0x09 0x01 0xF7\n"
            "[161]\nname=GS Reset\ndata=0xF0 0x41 0x10 0x42 0x12 [ 0x40 0x00 0x7F 0x00 ] 0xF7\n");
        manager.LoadModules("m");
    }
};

// The result is checked with EXPECT_TRUE because the ASSERT macros need a function returning void.
// After a failed import the caller still gets a valid song to work on.
std::unique_ptr<VDLFile> Import(const Bytes& bytes)
{
    auto song = std::make_unique<VDLFile>();
    song->NewSong();
    TImportSMF import(*song);
    EXPECT_TRUE(import.ImportBuffer(bytes));
    return song;
}

// Events are compared as text so that a mismatch prints readable fields. Measure and tick are left
// out: the time stands for the position.
std::string Describe(const Event& e)
{
    std::ostringstream text;
    text << "kind " << int(e.kind) << " number " << int(e.number) << " time " << e.time << " gate " << e.gate
         << " value " << e.value << " data";
    for (uint8_t b : e.Data())
        text << ' ' << std::hex << int(b) << std::dec;
    return text.str();
}

// The list includes the closing EVENT_END, so comparing two results also compares the track
// lengths.
std::vector<std::string> EventsOf(const VDLFile& song, int track)
{
    std::vector<std::string> events;
    const EventList& list = song.Events(track);
    for (int32_t i = 0; i < list.Count(); ++i)
        events.push_back(Describe(*list.Get(i)));
    return events;
}
} // namespace

TEST(SMFExport, NewSongByteForByte)
{
    VDLFile song;
    song.NewSong();
    // Without module tables the setup track's virtual controls send nothing.
    const Bytes exported = ExportSMF(song);
    // 0x8F 0x00 is 15 * 128 = 1920: the track is silent but still lasts the whole measure.
    EXPECT_EQ(exported, NewSongFile(Cat({MetaAt(0, 3, Str("System Setup")), Of({0x8F, 0x00, 0xFF, 0x2F, 0x00})})));
}

TEST(SMFExport, NewSongWithModulesExpandsTheSetupControls)
{
    VDLFile song;
    song.NewSong();
    Modules modules;
    const Bytes exported = ExportSMF(song, &modules.manager);
    // The length after 0xF0 counts the bytes that follow it, 0xF7 included. The second exclusive
    // starts 240 later (0x81 0x70), and 0x8D 0x10 = 1680 completes the measure. The brackets in
    // the module data enclose the bytes of a checksum, written after them: 0x40 + 0x7F = 191, 191
    // % 128 = 63, and 128 - 63 = 65 = 0x41.
    const Bytes setup = Cat({MetaAt(0, 3, Str("System Setup")), Of({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),
        Of({0x81, 0x70, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}),
        Of({0x8D, 0x10, 0xFF, 0x2F, 0x00})});
    EXPECT_EQ(exported, NewSongFile(setup));
}

TEST(SMFExport, RenderWritesNotesShiftsTextsAndTheConductor)
{
    VDLFile song;
    song.NewSong();
    song.header.trackCount = 3;
    song.conductor.Clear();
    // A default entry stands for measure 0 in 4/4 with no mark, which is why the expected
    // conductor track has an empty marker at 0.
    TimeSignature first;
    song.conductor.Set(first);
    TimeSignature waltz;
    waltz.measure = 2;
    waltz.numerator = 3;
    waltz.key = 10;
    waltz.SetMark("Waltz");
    song.conductor.Set(waltz);
    // Replaces the contents of a track. The end event is appended after the others, and Normalize
    // runs once the list is complete.
    auto set = [&](int track, std::vector<Event> events, uint32_t end) {
        EventList& list = song.Events(track);
        list.Clear();
        for (auto& e : events)
            list.Append(e);
        list.Append(Event(EVENT_END, 0, end, 0, 0));
        list.Normalize();
    };
    Event text(EVENT_TEXT, 0, 100, 0, 0);
    // The closing 0 belongs to the stored text but not to the file: the export holds just "ab".
    text.SetData(Bytes {'a', 'b', 0});
    Event lyric(EVENT_LYRIC, 0, 3, 0, 0);
    lyric.SetData(Bytes {'l', 'a', 0});
    Event sysex(EVENT_EXCLUSIVE, 0, 3, 0, 0);
    sysex.SetData(Bytes {0xF0, 0x43, 0x10, 0x4C, 0xF7});
    set(0, {Event(EVENT_CC, CC_TEMPO, 0, 0, 100), text, Event(EVENT_CC, CC_TEMPO, 4000, 0, 150)}, 4000);
    // With -5, events at 0 and 3 are both written at 0, the note at 100 at 95, and the track end
    // at 595 instead of 600.
    song.tracks[1].stepShift = -5;
    song.tracks[1].channel = 2;
    song.tracks[1].SetName("Piano");
    // A negative shift never moves an event below 0; note-offs are note-ons of velocity 0.
    set(1, {Event(60, 0, 0, 10, 90), Event(64, 0, 3, 500, 80), sysex, lyric, Event(67, 0, 100, 20, 70)}, 600);
    set(2, {}, 0);
    const Bytes exported = ExportSMF(song);

    const Bytes timeSig44 = Cat({MetaAt(0, 0x59, {0, 0}), MetaAt(0, 0x58, {4, 2, 24, 8})});
    // Tempo is in microseconds per quarter: 60000000 / 100 = 600000 = 0x0927C0, and for 150 it is
    // 400000 = 0x061A80. Measure 2 starts at 3840, so the Waltz marker comes 3740 after the text
    // at 100. In the piano track a note-off lies one gate after the shifted start: key 60 ends at
    // 10, key 67 at 95 + 20 = 115 and key 64 at 500. The deltas are therefore 0x0A, 0x55, 0x14 and
    // 0x83 0x01 = 385, in order of time rather than of notes.
    const Bytes expected = Cat({Header(6, 1, 3, 480),
        Track(Cat({MetaAt(0, 3, Str("Untitled")), MetaAt(0, 2, Str("Copyright(C) by ?")),
            MetaAt(0, 3, Str("Conductor Track")), MetaAt(0, 6, {}), timeSig44, MetaAt(0, 0x51, {0x09, 0x27, 0xC0}),
            MetaAt(100, 1, Str("ab")), MetaAt(3740, 6, Str("Waltz")), MetaAt(0, 0x59, {0xFE, 0}),
            MetaAt(0, 0x58, {3, 2, 24, 8}), MetaAt(160, 0x51, {0x06, 0x1A, 0x80}), EndOfTrack})),
        Track(Cat({MetaAt(0, 3, Str("Piano")),
            Of({0x00, 0x92, 60, 90, 0x00, 0x92, 64, 80, 0x00, 0xF0, 0x04, 0x43, 0x10, 0x4C, 0xF7}),
            MetaAt(0, 1, Str("la")), Of({0x0A, 0x92, 60, 0}), Of({0x55, 0x92, 67, 70}), Of({0x14, 0x92, 67, 0}),
            Of({0x83, 0x01, 0x92, 64, 0}), Of({0x5F, 0xFF, 0x2F, 0x00})})),
        Track(Cat({MetaAt(0, 3, Str("CH #1")), EndOfTrack}))});
    EXPECT_EQ(exported, expected);
}

// Import, export, import: the second import holds the same events as the first.
// The conductor chunk of a file fills two tracks on import (its conductor and its
// other events), so the tracks of the second import sit one slot further on.
TEST(SMFExport, ImportExportImportKeepsTheEvents)
{
    // A fixed seed makes each run use the same notes, so a failure can be repeated.
    std::mt19937 random(7);
    // Notes follow one another without overlap, because each is ended before the next begins. The
    // velocity is at least 1, since a note-on of velocity 0 would count as a note-off. Elements in
    // braces are evaluated from left to right, which keeps the random numbers in a defined order.
    auto generated = [&] {
        Bytes music;
        for (int i = 0; i < 400; ++i) {
            const int key = 36 + static_cast<int>(random() % 48);
            const int channel = static_cast<int>(random() % 3);
            Append(music,
                Cat({Vlq(random() % 50), Of({0x90 | channel, key, 1 + int(random() % 127)}), Vlq(1 + random() % 100),
                    Of({0x80 | channel, key, 0})}));
            if (i % 37 == 0)
                Append(music, Cat({Vlq(0), Of({0xB0 | channel, 1, int(random() % 128)})}));
        }
        return music;
    };
    // Tracks with texts carry a name: an unnamed track's first text turns into
    // its name when it is read back.
    const Bytes conductor = Cat({MetaAt(0, 3, Str("Title")), MetaAt(0, 2, Str("Me")), MetaAt(0, 3, Str("Tempo map")),
        MetaAt(0, 0x51, {0x07, 0xA1, 0x20}), MetaAt(0, 6, Str("Intro")), MetaAt(1920, 0x58, {3, 2, 24, 8}),
        MetaAt(0, 0x59, {0xFD, 1}), MetaAt(1440, 0x51, {0x06, 0x1A, 0x80}), MetaAt(0, 6, Str("B")), EndOfTrack});
    // The files differ in what the importer has to deal with: both forms of note-off, resolutions
    // other than 480, port prefixes, several channels in one chunk, and format 0, where one chunk
    // holds the conductor and music together.
    const struct {
        const char* name;
        Bytes file;
    } songs[] = {
        {"notes controls programs and bends on a track each",
            File(1, 480,
                {conductor,
                    Cat({MetaAt(0, 3, Str("Lead")),
                        Of({0x00, 0xC0, 5, 0x00, 0xB0, 7, 100, 0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xE0,
                            0x00, 0x40, 0x10, 0xE0, 0x7F, 0x7F, 0x00, 0xB0, 0, 3, 0x00, 0xB0, 32, 1, 0x00, 0xC0, 9}),
                        EndOfTrack}),
                    Cat({Of({0x00, 0x99, 36, 100, 0x60, 0x89, 36, 0, 0x00, 0xD9, 50, 0x00, 0xA9, 38, 20}),
                        EndOfTrack})})},
        {"exclusives, texts and port prefixes at resolution 96",
            File(1, 96,
                {Cat({MetaAt(0, 0x51, {0x09, 0x27, 0xC0}), EndOfTrack}),
                    Cat({MetaAt(0, 3, Str("Cues")), MetaAt(0, 0x21, {1}),
                        Of({0x00, 0xF0, 0x04, 0x43, 0x10, 0x4C, 0xF7}), MetaAt(10, 1, Str("cue")),
                        Of({0x05, 0x93, 70, 80, 0x30, 0x93, 70, 0}), EndOfTrack}),
                    Cat({MetaAt(0, 3, Str("Pad")), MetaAt(0, 4, Str("Strings")), EndOfTrack})})},
        {"one chunk switching channels",
            File(1, 480,
                {Cat({Of({0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0, 0x00, 0x95, 62, 90, 0x10, 0x85, 62, 0, 0x00, 0x90, 64,
                          80, 0x10, 0x80, 64, 0}),
                    EndOfTrack})})},
        {"format 0",
            File(0, 240,
                {Cat({MetaAt(0, 0x51, {0x07, 0xA1, 0x20}), Of({0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7}),
                    Of({0x00, 0x90, 60, 100, 0x30, 0x91, 64, 100, 0x30, 0x80, 60, 0, 0x30, 0x81, 64, 0, 0x00, 0xB9, 7,
                        90}),
                    EndOfTrack})})},
        {"generated", File(1, 480, {conductor, Cat({generated(), EndOfTrack}), Cat({generated(), EndOfTrack})})},
    };
    Modules modules; // channel and polyphonic pressure travel as virtual controls
    for (const auto& s : songs) {
        SCOPED_TRACE(s.name);
        auto first = Import(s.file);
        auto second = Import(ExportSMF(*first, &modules.manager));
        // The count grows by one because of the extra slot, so a change in how the importer splits
        // the conductor chunk shows here first.
        ASSERT_EQ(second->TrackCount(), first->TrackCount() + 1);
        EXPECT_EQ(second->header.Title(), first->header.Title());
        EXPECT_EQ(second->header.Copyright(), first->header.Copyright());
        EXPECT_EQ(second->Resolution(), first->Resolution());
        EXPECT_EQ(second->conductor.Entries(), first->conductor.Entries());
        // Track 0 keeps its place. From track 1 on, the second song is read at track + 1.
        EXPECT_EQ(EventsOf(*second, 0), EventsOf(*first, 0));
        for (int track = 1; track < first->TrackCount(); ++track) {
            SCOPED_TRACE("track " + std::to_string(track));
            const VDLTrack& before = first->Track(track);
            const VDLTrack& after = second->Track(track + 1);
            EXPECT_EQ(EventsOf(*second, track + 1), EventsOf(*first, track));
            EXPECT_EQ(after.Name(), before.Name());
            EXPECT_EQ(after.port, before.port);
            EXPECT_EQ(after.channel, before.channel);
            EXPECT_EQ(after.mode, before.mode);
        }
        // The slot in between holds only the conductor chunk's own texts.
        const EventList& between = second->Events(1);
        for (int32_t i = 0; i < between.Count(); ++i)
            EXPECT_TRUE(between.Get(i)->kind == EVENT_TEXT || between.Get(i)->kind == EVENT_END);
    }
}

TEST(SMFExport, WritesTheFileWholeOrNotAtAll)
{
    VDLFile song;
    song.NewSong();
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/vardel-smf-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/song.mid";
    {
        // The inner scope closes the stream, so the old contents are on disk before the export has
        // to replace them.
        std::ofstream old(path, std::ios::binary);
        old << "old";
    }
    ASSERT_TRUE(ExportSMFFile(song, path));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, ExportSMF(song));
    EXPECT_FALSE(ExportSMFFile(song, std::string(folder) + "/missing/song.mid"));
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(path.c_str());
    rmdir(folder);
}

namespace {
// Every note of a song as (channel in force, time, key, gate, velocity), the
// channel followed through the track's EVENT_CHANNEL events.
std::multiset<std::tuple<int, uint32_t, int, int, int>> NotesOnChannels(const VDLFile& song)
{
    // A multiset keeps equal notes apart, so a lost duplicate is noticed, and its sorted order is
    // what set_difference needs. Track 0 is skipped because it belongs to the conductor.
    std::multiset<std::tuple<int, uint32_t, int, int, int>> notes;
    for (int t = 1; t < song.TrackCount(); ++t) {
        // The track's own channel holds until the first channel event. A note is filed under the
        // channel in force when it starts, even if the track switches while it sounds.
        int channel = song.Track(t).channel;
        const EventList& list = song.Events(t);
        for (int32_t i = 0; i < list.Count(); ++i) {
            const Event& e = *list.Get(i);
            if (e.kind == EVENT_CHANNEL)
                channel = e.value;
            else if (IsNoteKind(e.kind))
                notes.emplace(channel, e.time, e.kind, e.gate, e.value & 0x7F);
        }
    }
    return notes;
}
} // namespace

// Sixteen tracks of sustained arpeggios (about a hundred notes held per track,
// over a thousand at once), channel switches inside the tracks, and time
// signature changes between the tempo changes: every note comes back on its
// channel, the conductor and the tempo map unchanged.
TEST(SMFExport, SustainedArpeggiosOnSixteenTracksComeBackOnTheirChannels)
{
    VDLFile song;
    song.NewSong();
    song.header.trackCount = 17;
    song.conductor.Clear();
    for (const auto& [measure, numerator, denominator] :
        std::vector<std::tuple<uint16_t, uint8_t, uint8_t>> {{0, 4, 4}, {2, 3, 4}, {3, 7, 8}, {5, 5, 4}, {7, 4, 4}}) {
        TimeSignature entry;
        entry.measure = measure;
        entry.numerator = numerator;
        entry.denominator = denominator;
        entry.SetMark("M" + std::to_string(measure));
        song.conductor.Set(entry);
    }
    // Turns a measure into a time through the signatures set above, so it may be called only after
    // them. At 480 per quarter, measure 2 starts at 3840, measure 3 at 5280 and measure 12 at
    // 23040.
    const auto at = [&](int measure) { return song.conductor.PositionToTime(Position(uint16_t(measure), 0)); };
    std::mt19937 random(17);
    EventList& conductorTrack = song.Events(0);
    conductorTrack.Clear();
    // The 7 added ticks keep the tempo changes off the bar lines, so they never share a time with
    // a signature. The tempos are 90, 110, 120 and 130.
    for (int measure : {0, 4, 6, 8})
        conductorTrack.Append(Event(EVENT_CC, CC_TEMPO, at(measure) + 7, 0, uint16_t(90 + measure * 5)));
    const uint32_t end = at(12);
    conductorTrack.Append(Event(EVENT_END, 0, end, 0, 0));
    conductorTrack.Normalize();
    for (int t = 1; t <= 16; ++t) {
        VDLTrack& track = song.Track(t);
        track.channel = uint8_t(t - 1);
        track.port = 0;
        track.SetName("Arp " + std::to_string(t));
        EventList& list = track.events;
        list.Clear();
        int channel = t - 1;
        int index = int(random() % 110);
        // The margin of 3000 lets the longest note, 2949, finish before the track end. With an end
        // of 23040 the last start is 20010, which gives 668 notes per track.
        for (uint32_t time = 0; time + 3000 < end; time += 30) {
            // True at 1920, 5760, 9600 and so on. The switch is appended before the note of the
            // same time, so that note is on the new channel, while notes struck earlier are still
            // held on the old one.
            if (time % 3840 == 1920) {
                channel = (channel + 5) % 16;
                list.Append(Event(EVENT_CHANNEL, 0, time, 0, uint16_t(channel)));
            }
            // About a hundred notes held at once, none of them struck again
            // while it sounds: a MIDI file cannot tell which of two held notes
            // of one key a note-off ends.
            const int key = 10 + index++ % 110;
            // A key returns after 110 steps of 30, that is 3300 ticks, and the longest gate is
            // 2949, so the earlier note has ended by then.
            list.Append(Event(uint8_t(key), 0, time, uint16_t(2900 + random() % 50), uint16_t(1 + random() % 127)));
        }
        list.Append(Event(EVENT_END, 0, end, 0, 0));
        list.Normalize();
    }
    const auto before = NotesOnChannels(song);
    // Guards against an empty comparison: two songs without notes would also match.
    ASSERT_GT(before.size(), 16u * 500);

    auto again = Import(ExportSMF(song));
    const auto after = NotesOnChannels(*again);
    std::vector<std::tuple<int, uint32_t, int, int, int>> lost, gained;
    // A note whose gate or velocity changed appears in both lists, once as lost and once as
    // gained.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(gained));
    EXPECT_TRUE(lost.empty() && gained.empty()) << lost.size() << " notes lost, " << gained.size() << " changed or new";
    // Three examples are enough to see a pattern; a broken export could otherwise print thousands.
    for (size_t i = 0; i < std::min<size_t>(lost.size(), 3); ++i)
        ADD_FAILURE() << "lost: channel " << std::get<0>(lost[i]) << " time " << std::get<1>(lost[i]) << " key "
                      << std::get<2>(lost[i]) << " gate " << std::get<3>(lost[i]);
    for (size_t i = 0; i < std::min<size_t>(gained.size(), 3); ++i)
        ADD_FAILURE() << "got: channel " << std::get<0>(gained[i]) << " time " << std::get<1>(gained[i]) << " key "
                      << std::get<2>(gained[i]) << " gate " << std::get<3>(gained[i]);
    EXPECT_EQ(again->conductor.Entries(), song.conductor.Entries());
    EXPECT_EQ(EventsOf(*again, 0), EventsOf(song, 0));
}
