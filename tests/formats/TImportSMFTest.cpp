/*
 * Builds small Standard MIDI Files in memory, feeds them to TImportSMF and checks the tracks,
 * events, headers and conductor entries of the song that comes out. Most tests call Import, which
 * prepares a new song, and then read it back through EventsOf and the filters built on it. Chunk 0
 * of a format 1 file is read twice, so one set of bytes can be checked both in track 0 and in
 * track 1. The progress, cancel and file tests drive TImportSMF directly, because they need its
 * callback, its flag or ImportFile.
 */
#include "formats/TImportSMF.h"
#include "SmfBytes.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace SmfBytes;

namespace {

// What is left of an import once the importer itself is gone. The statistics are copied out
// because the importer lives only inside Import, while the song stays on the heap and moves along
// with the result.
struct Imported {
    std::unique_ptr<VDLFile> song = std::make_unique<VDLFile>();
    bool ok = false;
    TImportSMF::Statistics stats;
};

Imported Import(const Bytes& bytes)
{
    Imported result;
    result.song->NewSong();
    TImportSMF import(*result.song);
    result.ok = import.ImportBuffer(bytes);
    result.stats = import.Stats();
    return result;
}

// Copies the whole event list, including the closing EVENT_END, so counts taken from it are one
// higher than the number of messages.
std::vector<Event> EventsOf(const VDLFile& song, int track)
{
    std::vector<Event> out;
    const EventList& list = song.Events(track);
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(*list.Get(i));
    return out;
}

// A negative number accepts every event of the kind. The number is needed for EVENT_CC, since
// tempo, pitch bend and both pressures share that kind with the ordinary controllers and differ
// only in their number.
std::vector<Event> EventsOfKind(const VDLFile& song, int track, uint8_t kind, int number = -1)
{
    std::vector<Event> out;
    for (const Event& e : EventsOf(song, track)) {
        if (e.kind == kind && (number < 0 || e.number == number))
            out.push_back(e);
    }
    return out;
}

// A note has no kind of its own: its kind is the key, so notes are found by the range IsNoteKind
// accepts, and tests compare kind with key numbers.
std::vector<Event> Notes(const VDLFile& song, int track)
{
    std::vector<Event> out;
    for (const Event& e : EventsOf(song, track)) {
        if (IsNoteKind(e.kind))
            out.push_back(e);
    }
    return out;
}

// Takes the length from dataLength and does not stop at a zero byte, so the comparisons also see
// the terminator stored with a text.
std::string TextOf(const Event& e)
{
    return std::string(reinterpret_cast<const char*>(e.data.get()), size_t(e.dataLength));
}

// A format 1 file with a conductor chunk and one chunk of music.
Bytes Format1(const Bytes& conductor, const Bytes& music, uint16_t division = 480)
{
    return File(1, division, {Cat({conductor, EndOfTrack}), Cat({music, EndOfTrack})});
}

// One chunk, parsed as conductor pass into track 0 and as a normal pass into track 1.
Bytes OneChunk(const Bytes& events, uint16_t division = 480) { return File(1, division, {events}); }

} // namespace

TEST(TImportSMF, Format1MakesOneTrackPerChunkPlusTheConductor)
{
    // The tempo bytes 07 A1 20 are 500000 microseconds per quarter note, and 60000000 / 500000 =
    // 120. The delta 83 60 is 3 * 128 + 96 = 480 ticks, which becomes the gate of key 60.
    const Bytes chunk0
        = Cat({Meta(0x51, Of({0x07, 0xA1, 0x20})), Of({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}), EndOfTrack});
    const Bytes chunk1 = Cat({Of({0x00, 0x91, 64, 90, 0x60, 0x91, 64, 0}), EndOfTrack});
    // A controller without any note is enough to give the track its port and channel.
    const Bytes chunk2 = Cat({Of({0x00, 0xB2, 7, 100}), EndOfTrack});
    Imported r = Import(File(1, 480, {chunk0, chunk1, chunk2}));
    ASSERT_TRUE(r.ok);
    // Three chunks give four tracks, because chunk 0 feeds both the conductor track and track 1.
    // Chunk n therefore lands in track n + 1.
    EXPECT_EQ(r.song->TrackCount(), 4);
    EXPECT_EQ(r.song->Resolution(), 480);
    const auto tempo = EventsOfKind(*r.song, 0, EVENT_CC, CC_TEMPO);
    ASSERT_EQ(tempo.size(), 1u);
    EXPECT_EQ(tempo[0].value, 120);
    EXPECT_TRUE(Notes(*r.song, 0).empty());
    const auto notes1 = Notes(*r.song, 1);
    ASSERT_EQ(notes1.size(), 1u);
    EXPECT_EQ(notes1[0].kind, 60);
    EXPECT_EQ(notes1[0].gate, 480);
    EXPECT_EQ(notes1[0].value, 100);
    // The tempo belongs to the conductor pass alone; the second reading of chunk 0 must not store
    // it again.
    EXPECT_TRUE(EventsOfKind(*r.song, 1, EVENT_CC, CC_TEMPO).empty());
    EXPECT_EQ(r.song->Track(2).channel, 1);
    EXPECT_EQ(r.song->Track(3).channel, 2);
    EXPECT_EQ(r.song->Track(3).port, 0);
    // Tracks without channel messages send nothing.
    EXPECT_EQ(r.song->Track(0).port, 255);
    EXPECT_EQ(r.song->Track(0).channel, 255);
    for (int t = 0; t < 4; ++t) {
        const auto events = EventsOf(*r.song, t);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, EVENT_END);
    }
    // The end event takes the time of the end-of-track message, here right after the note off at
    // 480.
    EXPECT_EQ(EventsOf(*r.song, 1).back().time, 480u);
}

TEST(TImportSMF, Format0SplitsByChannelIntoEighteenTracks)
{
    const Bytes chunk
        = Cat({Meta(0x51, Of({0x07, 0xA1, 0x20})), Meta(0x01, Text("Song")), Of({0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7}),
            Of({0x00, 0x99, 36, 100, 0x10, 0x89, 36, 0}), Of({0x00, 0x90, 60, 80, 0x10, 0x80, 60, 0}), EndOfTrack});
    // Track 0 is the conductor, track 1 takes the exclusives, and channel nibble c goes to track 2
    // + c, which makes 2 + 16 = 18.
    Imported r = Import(File(0, 96, {chunk}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.song->TrackCount(), 18);
    EXPECT_EQ(r.stats.passes, 18u);
    EXPECT_EQ(EventsOfKind(*r.song, 0, EVENT_CC, CC_TEMPO).size(), 1u);
    EXPECT_EQ(EventsOfKind(*r.song, 1, EVENT_EXCLUSIVE).size(), 1u);
    // The file has no sequence name (type 03), so the title here comes from the type 01 text.
    EXPECT_EQ(r.song->header.Title(), "Song");
    // Channel 10 lands in track 11, which becomes the rhythm track.
    const auto drums = Notes(*r.song, 11);
    ASSERT_EQ(drums.size(), 1u);
    EXPECT_EQ(drums[0].kind, 36);
    EXPECT_EQ(drums[0].gate, 0x10);
    // The rhythm mode and its drum bank and program are set although the file holds no bank select
    // or program change for that channel.
    EXPECT_EQ(r.song->Track(11).mode, TRACK_RHYTHM);
    EXPECT_EQ(r.song->Track(11).drumBankMsb, 127);
    EXPECT_EQ(r.song->Track(11).drumBankLsb, 0);
    EXPECT_EQ(r.song->Track(11).drumProgram, 0);
    EXPECT_EQ(r.song->Track(11).channel, 9);
    EXPECT_EQ(Notes(*r.song, 2).size(), 1u);
    EXPECT_EQ(r.song->Track(2).channel, 0);
    // A channel without messages leaves its track without port and channel.
    EXPECT_TRUE(Notes(*r.song, 5).empty());
    EXPECT_EQ(r.song->Track(5).channel, 255);
    EXPECT_EQ(r.song->Track(5).mode, TRACK_MELODY);
    // The exclusive message gave the system track a port and channel.
    EXPECT_EQ(r.song->Track(1).port, 0);
    EXPECT_EQ(r.song->Track(1).channel, 0);
}

TEST(TImportSMF, ChannelMessagesBecomeTheirEvents)
{
    // Eight messages, one of each form that is checked, plus the end event make the nine events
    // expected below. The two pitch bends are the centre and the upper limit.
    const Bytes music = Of({0x00, 0xB0, 7, 100, 0x00, 0xC0, 5, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xE0, 0x7F, 0x7F, 0x00,
        0xA0, 60, 33, 0x00, 0xD0, 44, 0x00, 0xB0, 0, 1, 0x00, 0xB0, 32, 2});
    Imported r = Import(OneChunk(Cat({music, EndOfTrack})));
    ASSERT_TRUE(r.ok);
    const auto events = EventsOf(*r.song, 1);
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].kind, EVENT_CC);
    EXPECT_EQ(events[0].number, 7);
    EXPECT_EQ(events[0].value, 100);
    EXPECT_EQ(events[1].kind, EVENT_PC);
    EXPECT_EQ(events[1].value, 5);
    EXPECT_EQ(events[1].gate, 0xFFFF);
    EXPECT_EQ(events[2].number, CC_PITCH_BEND);
    // The low seven bits come first: 00 40 is 0x40 * 128 = 8192, and 7F 7F is 127 * 128 + 127 =
    // 16383.
    EXPECT_EQ(events[2].value, 8192);
    EXPECT_EQ(events[3].value, 16383);
    // Key pressure carries two numbers, so the pressure goes to value and the key to gate.
    EXPECT_EQ(events[4].number, CC_POLY_PRESSURE);
    EXPECT_EQ(events[4].value, 33);
    EXPECT_EQ(events[4].gate, 60);
    EXPECT_EQ(events[5].number, CC_CHANNEL_PRESSURE);
    EXPECT_EQ(events[5].value, 44);
    // Bank selects stay ordinary controls.
    EXPECT_EQ(events[6].kind, EVENT_CC);
    EXPECT_EQ(events[6].number, 0);
    EXPECT_EQ(events[7].number, 32);
}

TEST(TImportSMF, TempoValues)
{
    struct Case {
        uint32_t microseconds;
        int bpm; // -1: no tempo event
    };
    // The quotient is cut, not rounded: 60000000 / 16777215 is about 3.6 and gives 3. For 700 it
    // is 85714, which has to be limited to 65535; plain narrowing to 16 bits would give 20178.
    // Zero has no quotient, so no event may appear.
    for (const Case& c : {Case {500000, 120}, Case {600000, 100}, Case {1000000, 60}, Case {0xFFFFFF, 3},
             Case {700, 65535}, Case {0, -1}}) {
        SCOPED_TRACE(c.microseconds);
        Imported r = Import(OneChunk(Cat(
            {Meta(0x51, Of({int(c.microseconds >> 16), int((c.microseconds >> 8) & 0xFF), int(c.microseconds & 0xFF)})),
                EndOfTrack})));
        ASSERT_TRUE(r.ok);
        const auto tempo = EventsOfKind(*r.song, 0, EVENT_CC, CC_TEMPO);
        if (c.bpm < 0) {
            EXPECT_TRUE(tempo.empty());
        } else {
            ASSERT_EQ(tempo.size(), 1u);
            EXPECT_EQ(tempo[0].value, c.bpm);
        }
    }
}

// A single status byte serves all four messages. The pairs with velocity 0 have to be read as note
// offs without losing that status, otherwise four notes would come out, or the second key would
// not be read at all.
TEST(TImportSMF, NoteOnWithVelocityZeroEndsTheNoteAndRunningStatusCarriesPairs)
{
    // 90 3C 40, 240 ticks later 3C 00 (running status), then 3E 50 / 3E 00.
    const Bytes music = Of({0x00, 0x90, 0x3C, 0x40, 0x81, 0x70, 0x3C, 0x00, 0x00, 0x3E, 0x50, 0x60, 0x3E, 0x00});
    Imported r = Import(OneChunk(Cat({music, EndOfTrack})));
    ASSERT_TRUE(r.ok);
    const auto notes = Notes(*r.song, 1);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, 0x3C);
    EXPECT_EQ(notes[0].gate, 240);
    EXPECT_EQ(notes[0].time, 0u);
    EXPECT_EQ(notes[1].kind, 0x3E);
    EXPECT_EQ(notes[1].time, 240u);
    EXPECT_EQ(notes[1].gate, 0x60);
    EXPECT_EQ(notes[1].value, 0x50);
}

// The messages fall at 0, 0x10, 0x20 and 0x30, so both gates are 0x20. Ending the newest note
// first would give 0x30 and 0x10 instead, which is how this test tells the two orders apart.
TEST(TImportSMF, OverlappingNotesOfOneKeyReleaseTheFirstSlotFirst)
{
    // Two notes on key 60, then two note offs: the first off ends the first note.
    const Bytes music = Of({0x00, 0x90, 60, 10, 0x10, 0x90, 60, 20, 0x10, 0x80, 60, 0, 0x10, 0x80, 60, 0});
    Imported r = Import(OneChunk(Cat({music, EndOfTrack})));
    ASSERT_TRUE(r.ok);
    const auto notes = Notes(*r.song, 1);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].gate, 0x20);
    EXPECT_EQ(notes[1].gate, 0x20);
    EXPECT_EQ(notes[1].time, 0x10u);
}

TEST(TImportSMF, NoteStillSoundingAtTheEndKeepsItsGate)
{
    const Bytes music = Of({0x00, 0x90, 60, 10, 0x50, 0xB0, 7, 1});
    // The end-of-track comes 0x30 ticks after the controller at 0x50, so the open note is closed
    // at 0x80, the end of the chunk, and not at its last channel message.
    Imported r = Import(OneChunk(Cat({music, Of({0x30, 0xFF, 0x2F, 0x00})})));
    ASSERT_TRUE(r.ok);
    const auto notes = Notes(*r.song, 1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].gate, 0x80);
}

// Sharps keep their number, flats become 8 plus their count, and minor adds 16. Two flats in minor
// give 8 + 2 + 16 = 26; seven flats in major give 15.
TEST(TImportSMF, KeySignatures)
{
    struct Case {
        int sf, mi, key;
    };
    for (const Case& c :
        {Case {-2, 1, 26}, Case {0, 0, 0}, Case {7, 0, 7}, Case {-7, 0, 15}, Case {3, 1, 19}, Case {-1, 0, 9}}) {
        SCOPED_TRACE(c.key);
        // The count is a signed byte, so -2 is written as FE and must be sign-extended when read.
        Imported r = Import(OneChunk(Cat({Meta(0x59, Of({c.sf & 0xFF, c.mi})), EndOfTrack})));
        ASSERT_TRUE(r.ok);
        // A signature in measure 0 changes the entry already there, which keeps its mark, and adds
        // none.
        ASSERT_EQ(r.song->conductor.Count(), 1);
        EXPECT_EQ(r.song->conductor[0].key, c.key);
        EXPECT_EQ(r.song->conductor[0].Mark(), "Setup");
    }
}

TEST(TImportSMF, TimeSignatureAppliesFromItsMeasureAndChangesTheMeasureLength)
{
    // 6/8 at tick 1920 (measure 1); a marker 1440 ticks later is in measure 2,
    // one 1440 ticks after that in measure 3.
    const Bytes conductor = Cat({Vlq(1920), Of({0xFF, 0x58, 0x04, 6, 3, 24, 8}), MetaAt(1440, 0x06, Text("B")),
        MetaAt(1440, 0x06, Text("C")), MetaAt(100, 0x06, Text("C2"))});
    Imported r = Import(Format1(conductor, Of({0x00, 0x90, 60, 1, 0x10, 0x80, 60, 0})));
    ASSERT_TRUE(r.ok);
    const TimeSignatureList& c = r.song->conductor;
    // Five positions could be expected, but C and C2 share measure 3, so four entries remain. The
    // 6/8 measure is 6 * 240 = 1440 ticks, while the measure before it has 4 * 480 = 1920.
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c[0].measure, 0);
    EXPECT_EQ(c[1].measure, 1);
    EXPECT_EQ(c[1].numerator, 6);
    EXPECT_EQ(c[1].denominator, 8);
    EXPECT_EQ(c[2].measure, 2);
    EXPECT_EQ(c[2].numerator, 6); // copied from the entry in force
    EXPECT_EQ(c[2].Mark(), "B");
    EXPECT_EQ(c[3].measure, 3);
    EXPECT_EQ(c[3].Mark(), "C2"); // the second marker of a measure replaces the first
    EXPECT_EQ(c.MeasureLength(2), 1440u);
    // Markers outside the conductor pass are texts.
    EXPECT_EQ(EventsOfKind(*r.song, 1, EVENT_TEXT).size(), 3u);
}

TEST(TImportSMF, TimeSignatureInTheMiddleOfAMeasureAppliesFromItsStart)
{
    // The marker is at tick 2020 + 1340 = 3360, which is 1920 + 1440. If the change waited for the
    // next barline, measure 1 would last until 3840 and the marker would still fall into it.
    const Bytes conductor = Cat({Vlq(1920 + 100), Of({0xFF, 0x58, 0x04, 3, 2, 24, 8}), MetaAt(1340, 0x06, Text("M2"))});
    Imported r = Import(OneChunk(Cat({conductor, EndOfTrack})));
    ASSERT_TRUE(r.ok);
    const TimeSignatureList& c = r.song->conductor;
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c[1].measure, 1);
    EXPECT_EQ(c[1].numerator, 3);
    EXPECT_EQ(c[2].measure, 2); // 100 + 1340 = 1440 = one 3/4 measure
    EXPECT_EQ(c[2].Mark(), "M2");
}

TEST(TImportSMF, TextsTitleCopyrightAndTrackNames)
{
    const Bytes chunk0 = Cat({Meta(0x03, Text("Title")), Meta(0x02, Text("(C) me")), Meta(0x03, Text("Name0")),
        Meta(0x01, Text("more")), Meta(0x02, Text("(C) other")), Meta(0x04, Text("Piano")), Meta(0x05, Text("la")),
        Meta(0x07, Text("cue")), EndOfTrack});
    // Later chunks have no title to give, so their first type 03 text is already the track name
    // and the next one becomes an ordinary text event.
    const Bytes chunk1 = Cat({Meta(0x03, Text("Bass")), Meta(0x03, Text("again")), EndOfTrack});
    Imported r = Import(File(1, 480, {chunk0, chunk1}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.song->header.Title(), "Title");
    EXPECT_EQ(r.song->header.Copyright(), "(C) me");
    EXPECT_EQ(r.song->Track(1).Name(), "Name0");
    EXPECT_EQ(r.song->Track(2).Name(), "Bass");
    EXPECT_EQ(r.song->Track(0).Name(), "");
    const auto texts = EventsOfKind(*r.song, 1, EVENT_TEXT);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].dataLength, 5);
    // The length is passed to the constructor because a string made from the literal alone would
    // stop before the zero byte.
    EXPECT_EQ(TextOf(texts[0]), std::string("more\0", 5));
    EXPECT_EQ(TextOf(texts[1]), std::string("Piano\0", 6));
    const auto lyrics = EventsOfKind(*r.song, 1, EVENT_LYRIC);
    ASSERT_EQ(lyrics.size(), 1u);
    EXPECT_EQ(TextOf(lyrics[0]), std::string("la\0", 3));
    ASSERT_EQ(EventsOfKind(*r.song, 2, EVENT_TEXT).size(), 1u);
}

TEST(TImportSMF, ExclusiveMessagesKeepTheirBytes)
{
    // Three forms: F0 with four bytes, F7 with two, and F0 with length zero. An F0 message is
    // stored with its status in front, 1 + 4 = 5 bytes. An F7 message is stored as its payload
    // only.
    const Bytes music = Of({0x00, 0xF0, 0x04, 0x41, 0x10, 0x42, 0xF7, 0x00, 0xF7, 0x02, 0x43, 0xF7, 0x00, 0xF0, 0x00});
    Imported r = Import(OneChunk(Cat({music, EndOfTrack})));
    ASSERT_TRUE(r.ok);
    const auto ex = EventsOfKind(*r.song, 1, EVENT_EXCLUSIVE);
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_EQ(Bytes(ex[0].data.get(), ex[0].data.get() + ex[0].dataLength), Of({0xF0, 0x41, 0x10, 0x42, 0xF7}));
    EXPECT_EQ(Bytes(ex[1].data.get(), ex[1].data.get() + ex[1].dataLength), Of({0x43, 0xF7}));
    // Even an empty F0 message yields an event, holding just the status byte.
    EXPECT_EQ(ex[2].dataLength, 1);
    // A track with only exclusive messages is given port A, channel 1.
    EXPECT_EQ(r.song->Track(1).port, 0);
    EXPECT_EQ(r.song->Track(1).channel, 0);
    // The conductor pass does not collect exclusive messages.
    EXPECT_TRUE(EventsOfKind(*r.song, 0, EVENT_EXCLUSIVE).empty());
}

TEST(TImportSMF, PortPrefixAndChannelChangesBecomeChannelEvents)
{
    // The first port prefix and the first channel message set the port and channel of the track
    // itself. Only changes after that need an event.
    const Bytes music = Cat({Meta(0x21, Of({1})), Of({0x00, 0x92, 60, 1, 0x10, 0x93, 61, 1}), Meta(0x21, Of({3})),
        Of({0x10, 0x93, 62, 1})});
    Imported r = Import(OneChunk(Cat({music, EndOfTrack})));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.song->Track(1).port, 1);
    EXPECT_EQ(r.song->Track(1).channel, 2);
    const auto switches = EventsOfKind(*r.song, 1, EVENT_CHANNEL);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].time, 0x10u);
    // A channel event carries the port in gate and the channel in value, both of them each time,
    // even when only one has changed.
    EXPECT_EQ(switches[0].gate, 1);
    EXPECT_EQ(switches[0].value, 3);
    EXPECT_EQ(switches[1].time, 0x10u); // at the port prefix itself
    EXPECT_EQ(switches[1].gate, 3);
    EXPECT_EQ(switches[1].value, 3);
}

TEST(TImportSMF, RiffWrapperAndAlienChunksAreSkipped)
{
    const Bytes smf = OneChunk(Cat({Of({0x00, 0x90, 60, 1, 0x10, 0x80, 60, 0}), EndOfTrack}));
    // The outer RIFF length is left at zero, and the import has to succeed all the same. The MIDI
    // data begins after 4 + 4 + 8 + 4 = 20 bytes.
    Bytes riff = Cat({Text("RIFF"), Be32(0), Text("RMIDdata"), Be32(uint32_t(smf.size()))});
    ASSERT_EQ(riff.size(), 20u);
    Append(riff, smf);
    Imported r = Import(riff);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Notes(*r.song, 1).size(), 1u);

    // The header announces one track and a foreign chunk precedes it. The foreign chunk must not
    // use up that one track, or the music would be missed.
    const Bytes alien = Cat({Header(6, 1, 1, 480), Chunk("XYZ!", Of({0, 0, 0, 0})),
        Track(Cat({Of({0x00, 0x90, 60, 1, 0x10, 0x80, 60, 0}), EndOfTrack}))});
    Imported a = Import(alien);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.stats.skippedChunks, 1u);
    EXPECT_EQ(a.song->TrackCount(), 2);
    EXPECT_EQ(Notes(*a.song, 1).size(), 1u);
}

TEST(TImportSMF, AtMostSixtyThreeTracks)
{
    std::vector<Bytes> chunks;
    Bytes file = Header(6, 1, 70, 480);
    for (int i = 0; i < 70; ++i)
        Append(file, Track(Cat({Of({0x00, 0x90 | (i % 16), 60, 1}), EndOfTrack})));
    Imported r = Import(file);
    ASSERT_TRUE(r.ok);
    // Chunk 0 fills tracks 0 and 1, so chunks 0 to 61 fill the 63 tracks. The remaining eight
    // chunks are left out without making the import fail.
    EXPECT_EQ(r.song->TrackCount(), 63);
    EXPECT_EQ(Notes(*r.song, 62).size(), 1u);
    EXPECT_EQ(r.song->Track(62).channel, 61 % 16); // from chunk 61
}

TEST(TImportSMF, ProgressRunsFromZeroToNinetyNine)
{
    Bytes file = Header(6, 1, 4, 480);
    for (int i = 0; i < 4; ++i)
        Append(file, Track(EndOfTrack));
    VDLFile song;
    song.NewSong();
    TImportSMF import(song);
    std::vector<int> seen;
    import.SetProgressCallback([&](int p) { seen.push_back(p);
});
ASSERT_TRUE(import.ImportBuffer(file));
EXPECT_EQ(seen, (std::vector<int> {0, 19, 39, 59, 99}));

// The importer and its callback are used again, so the values of the first run have to go before
// the second is counted.
seen.clear();
const Bytes format0 = File(0, 480, {EndOfTrack});
ASSERT_TRUE(import.ImportBuffer(format0));
// One value for each of the eighteen passes, pass / 18 of 99 cut to an integer, and a closing 99.
// Empty channels count as passes too.
ASSERT_EQ(seen.size(), 19u);
EXPECT_EQ(seen[1], 5);   // 1 * 99 / 18
EXPECT_EQ(seen[17], 93); // 17 * 99 / 18
EXPECT_EQ(seen.back(), 99);
}

// The callback raises the flag at the first progress report, so the import is stopped while
// running and not refused beforehand.
TEST(TImportSMF, CancelEndsTheImportWithFailure)
{
    const Bytes file = OneChunk(Cat({Of({0x00, 0x90, 60, 1, 0x10, 0x80, 60, 0}), EndOfTrack}));
    VDLFile song;
    song.NewSong();
    TImportSMF import(song);
    std::atomic<bool> cancel {false};
    import.SetCancelFlag(&cancel);
    import.SetProgressCallback([&](int) { cancel = true;
});
EXPECT_FALSE(import.ImportBuffer(file));
EXPECT_TRUE(import.Cancelled());
// The flag belongs to the caller, who has to lower it. The callback goes as well, since it would
// raise the flag again in the next run. The same importer must then work normally.
cancel = false;
import.SetProgressCallback(nullptr);
EXPECT_TRUE(import.ImportBuffer(file));
}

TEST(TImportSMF, FromAFile)
{
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "/import-test-" + std::to_string(::getpid()) + ".mid";
    const Bytes file = OneChunk(Cat({Of({0x00, 0x90, 60, 1, 0x10, 0x80, 60, 0}), EndOfTrack}));
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    // Closing flushes the buffered bytes; before that ImportFile could find an empty file.
    std::fclose(f);
    VDLFile song;
    song.NewSong();
    TImportSMF import(song);
    EXPECT_TRUE(import.ImportFile(path));
    EXPECT_EQ(Notes(song, 1).size(), 1u);
    EXPECT_FALSE(import.ImportFile(path + ".missing"));
    // A directory is a case apart from a missing path: it exists and may even open, but gives no
    // bytes to read.
    EXPECT_FALSE(import.ImportFile("/"));
    std::remove(path.c_str());
}
