// Header and track-block structure: timebase bytes, track counts, trailers and the
// repairs for wrong track lengths.

#include <gtest/gtest.h>

#include "ConverterTestSupport.h"

namespace rcpcv_test {
namespace {

// The default is one note of key 3C, step 0x30 = 48 ticks, gate 0x28 = 40 ticks and velocity 64.
// Hence the expected pairs 40 ticks apart in the tests below.
TrackDef Note(const char* records = "3C 30 28 64, FD, FE")
{
    TrackDef t;
    t.records = records;
    return t;
}

TEST(SongStructure, TimebaseHighByteCountsOnlyWithTrackCount)
{
    // The first case joins both bytes to 0x01E0 = 480. In the second the count byte is 0, so the
    // high byte is ignored and 0x30 = 48 remains. In the third both bytes are 0 and the division
    // falls back to 48.
    struct Case {
        uint8_t low, high, count;
        int division;
    } cases[] = {{0xE0, 0x01, 0x12, 480}, {0x30, 0x01, 0x00, 48}, {0x00, 0x00, 0x12, 48}};
    for (const Case& c : cases) {
        SongDef s;
        s.trackCount = c.count;
        Bytes image = Song(s);
        image[0x1C0] = c.low;
        image[0x1E7] = c.high;
        const Converted out = ConvertBytes(image);
        ASSERT_TRUE(out.valid) << out.result.error << out.readError;
        EXPECT_EQ(out.smf.division, c.division);
        EXPECT_EQ(out.smf.tracks.size(), 19u); // 18 tracks (count 0 = old file = 18) + conductor
    }
}

// Output track 0 is the conductor, so a song of 36 tracks gives 37 and Recomposer track 1 is found
// at index 1.
TEST(SongStructure, ThirtySixTracksAndEarlyEnd)
{
    SongDef s;
    s.trackCount = 0x24;
    s.tracks = {Note()};
    Converted out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.smf.tracks.size(), 37u);

    s.tracksWritten = 20; // file ends after track 20: what is there is converted
    out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid) << out.result.error;
    EXPECT_EQ(out.smf.tracks.size(), 21u);
    EXPECT_EQ(out.smf.tracks[1].NoteOns(), 1u);
}

// The count of 99 cannot end the list here, and neither can the end of the data, because zero
// bytes follow the trailer. Only the trailer marks the stop after 36 tracks, which with the
// conductor make 37.
TEST(SongStructure, WindowsTrailerEndsTrackList)
{
    SongDef s;
    s.g36 = true;
    s.trackCount = 99; // the count claims more tracks than the file holds
    s.tracksWritten = 36;
    s.tracks = {Note("3C 64 30 00 28 00, FD, FE")};
    Bytes image = Song(s);
    const std::string trailer = "RCFW Ver2.0-000 Serial:";
    image.insert(image.end(), trailer.begin(), trailer.end());
    image.resize(image.size() + 64, 0x00);
    const Converted out = ConvertBytes(image);
    ASSERT_TRUE(out.valid) << out.result.error;
    EXPECT_EQ(out.smf.tracks.size(), 37u);
}

TEST(SongStructure, WrongLengthFieldIsRepairedByScanningForTrackEnd)
{
    SongDef s;
    Bytes image = Header(s);
    TrackDef t1 = Note("3C 30 28 64, 3C 30 28 64, 3C 30 28 64, 3C 30 28 64, 3C 30 28 64, 3C 30 28 64, "
                       "3C 30 28 64, 3C 30 28 64, 3C 30 28 64, FE");
    // The block is really 0x54 bytes: a 0x2C-byte header and ten four-byte records. A length of
    // 0x40 covers only five of them, so trusting it would lose four notes and look for track 2 in
    // the middle of track 1.
    const Bytes b1 = Track(t1, false, 0x40, 1);
    ASSERT_EQ(b1.size(), 0x54u);
    image.insert(image.end(), b1.begin(), b1.end());
    TrackDef t2 = Note("3E 30 28 64, FE");
    t2.channel = 1;
    const Bytes b2 = Track(t2, false, -1, 2);
    image.insert(image.end(), b2.begin(), b2.end());
    const Converted out = ConvertBytes(image);
    ASSERT_TRUE(out.valid) << out.result.error;
    ASSERT_EQ(out.smf.tracks.size(), 3u); // the file ends after track 2
    // All nine notes show that track 1 was read to its FE; the exact events of track 2 show that
    // the next block was found at its true start.
    EXPECT_EQ(out.smf.tracks[1].NoteOns(), 9u);
    EXPECT_EQ(Events(out.smf.tracks[2], false), Canonical("0: 91 3E 64; 40: 91 3E 00"));
    EXPECT_FALSE(out.result.warnings.empty());
}

TEST(SongStructure, EighteenBitTrackLength)
{
    std::string records;
    // 16380 notes plus FD and FE are 16382 records of four bytes; with the 0x2C-byte header that
    // makes 0x10024, just beyond 16 bits.
    for (int i = 0; i < 16380; ++i)
        records += "3C 01 01 64, ";
    records += "FD, FE";
    TrackDef t1 = Note(records.c_str());
    // Lengths are multiples of four, which leaves the two lowest bits of the field free for bits
    // 16-17: 0x0024 | 1 = 0x0025.
    const Bytes b1 = Track(t1, false, 0x0025, 1); // 0x10024 stored as (low 16 bits | bits 16-17)
    ASSERT_EQ(b1.size(), 0x10024u);
    SongDef s;
    Bytes image = Header(s);
    image.insert(image.end(), b1.begin(), b1.end());
    TrackDef t2 = Note("3E 30 28 64, FE");
    t2.channel = 1;
    const Bytes b2 = Track(t2, false, -1, 2);
    image.insert(image.end(), b2.begin(), b2.end());
    const Converted out = ConvertBytes(image);
    ASSERT_TRUE(out.valid) << out.result.error;
    ASSERT_EQ(out.smf.tracks.size(), 3u);
    EXPECT_EQ(out.smf.tracks[1].NoteOns(), 16380u);
    EXPECT_EQ(Events(out.smf.tracks[2], false), Canonical("0: 91 3E 64; 40: 91 3E 00"));
    // No warning, because the field is right once decoded; a length repaired by scanning does
    // warn, as the test above expects.
    EXPECT_TRUE(out.result.warnings.empty());
}

TEST(SongStructure, FFRecordEndsTrack)
{
    SongDef s;
    s.tracks = {Note("3C 30 28 64, FF 00 00 00")};
    s.tracks[0].channel = 0;
    s.tracks.push_back(Note("3E 30 28 64, FE"));
    s.tracks[1].channel = 1;
    const Converted out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid) << out.result.error;
    EXPECT_EQ(Events(out.smf.tracks[1], false), Canonical("0: 90 3C 64; 40: 90 3C 00"));
    // The end lies at the note's step of 48, not at its note-off on tick 40, so the time after the
    // last note is kept.
    EXPECT_EQ(out.smf.tracks[1].EndTick(), 48);
    EXPECT_EQ(Events(out.smf.tracks[2], false), Canonical("0: 91 3E 64; 40: 91 3E 00"));
    EXPECT_TRUE(out.result.warnings.empty());
}

TEST(SongStructure, OldFileStartOffsetsReadUnsignedWhenOutOfRange)
{
    // Old files (track-count byte 0) may store ST+ unsigned: 0x90 = 144 ticks, not -112.
    SongDef s;
    s.trackCount = 0;
    s.tracks = {Note()};
    s.tracks[0].st = 0x90;
    Converted out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid);
    // The gate still counts from the shifted start: 144 + 40 = 184.
    EXPECT_EQ(Events(out.smf.tracks[1], false), Canonical("144: 90 3C 64; 184: 90 3C 00"));
    s.trackCount = 18; // a current file: signed, events before 0 are placed at 0
    out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid);
    // Signed, the note runs from -112 to -72; both ends are moved to 0, and the note-on must still
    // come before the note-off.
    EXPECT_EQ(Events(out.smf.tracks[1], false), Canonical("0: 90 3C 64; 0: 90 3C 00"));
}

TEST(SongStructure, HeaderGuards)
{
    SongDef s;
    s.tempo = 0;     // no tempo -> 120
    s.numerator = 0; // 0/0 seen in the wild -> 4/4
    s.denominator = 0;
    s.key = 0x13;
    Converted out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid);
    // The time signature stores its denominator as a power of two, so 4/4 is 04 02. 120 BPM is
    // 60,000,000 / 120 = 500,000 microseconds per quarter note, 07 A1 20.
    EXPECT_EQ(
        Events(out.smf.tracks[0], true), Canonical("0: FF 58 04 04 02 18 08; 0: FF 59 02 03 01; 0: FF 51 03 07 A1 20"));
    s.numerator = 6;
    s.denominator = 8;
    out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid);
    // 8 is 2 to the power of 3, hence 06 03. The raw list has one event ahead of the time
    // signature, so it is at index 1.
    EXPECT_EQ(out.smf.tracks[0].events[1].bytes, Hex("FF 58 04 06 03 18 08"));
}

TEST(SongStructure, TitleMemoAndTrackComment)
{
    SongDef s;
    s.tracks = {Note()};
    s.tracks[0].comment = "Piano";
    Bytes image = Song(s);
    const std::string title = "My Song";
    // Copied over the finished image in place, so no offset after the title moves.
    std::copy(title.begin(), title.end(), image.begin() + 0x20);
    const std::string line2 = "second line";
    // Memo lines are 28 bytes each from 0x60, so this is the second one.
    std::copy(line2.begin(), line2.end(), image.begin() + 0x60 + 28);
    const Converted out = ConvertBytes(image);
    ASSERT_TRUE(out.valid);
    const auto& c = out.smf.tracks[0].events;
    ASSERT_GE(c.size(), 3u);
    EXPECT_TRUE(c[0].IsMeta(0x03));
    EXPECT_EQ(c[0].MetaText(), "My Song");
    EXPECT_EQ(c[1].MetaText(), ""); // memo line 1 is empty, line 2 follows, trailing empty lines dropped
    EXPECT_EQ(c[2].MetaText(), "second line");
    EXPECT_TRUE(c[3].IsMeta(0x58));
    EXPECT_TRUE(out.smf.tracks[1].events[0].IsMeta(0x03));
    EXPECT_EQ(out.smf.tracks[1].events[0].MetaText(), "Piano");
}

// The header takes 0x586 bytes. One byte less must fail, and so must a complete header without a
// single track after it.
TEST(SongStructure, NotRecomposerOrIncompleteHeaderFails)
{
    SongDef s;
    const Bytes good = Song(s);
    struct Case {
        const char* name;
        Bytes image;
    } cases[] = {
        {"empty", {}},
        {"smf", Hex("4D 54 68 64 00 00 00 06 00 01 00 01 00 30")},
        {"header cut", Bytes(good.begin(), good.begin() + 0x585)},
        {"header only", Bytes(good.begin(), good.begin() + 0x586)},
        {"bad signature",
            [&] {
                Bytes b = good;
                b[5] ^= 0x20;
                return b;
            }()},
        {"timebase beyond 0x7FFF",
            [&] {
                // A high byte of 0x80 puts the timebase at 0x8000 or more, which would set bit 15
                // of the SMF division and change its meaning.
                Bytes b = good;
                b[0x1E7] = 0x80;
                return b;
            }()},
    };
    for (const Case& c : cases) {
        // Convert is called directly since no SMF is expected to read back. For the empty image
        // data() may be null, with size 0.
        const auto r = rcpcv::RcpConverter::Convert(c.image.data(), c.image.size());
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
}

TEST(SongStructure, PortMetaOnlyWhenPortBIsUsed)
{
    SongDef s;
    s.tracks = {Note()};
    Converted out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid);
    for (const SmfTrack& t : out.smf.tracks)
        for (const SmfEvent& e : t.events)
            EXPECT_FALSE(e.IsMeta(0x21));
    // The high digit selects the port and the low digit the channel, so 0x13 gives port 01 and
    // status 93.
    s.tracks[0].channel = 0x13; // port B channel 4
    out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(Events(out.smf.tracks[1], false), Canonical("0: FF 21 01 01; 0: 93 3C 64; 40: 93 3C 00"));
    // Once one track uses port B, a track on port A must name its port too, even without notes.
    EXPECT_EQ(Events(out.smf.tracks[2], false), Canonical("0: FF 21 01 00"));
}

TEST(SongStructure, TempoGradationGlidesToTarget)
{
    // 120 -> 240 BPM with gradation 64: about 75 ticks at timebase 48, a step every 2 ticks.
    SongDef s;
    // The third byte scales the tempo with 0x40 as 1, so 0x80 doubles 120 to 240. Two notes of 48
    // ticks make the track 96 ticks long, enough for the whole glide.
    s.tracks = {Note("E7 00 80 40, 3C 30 28 64, 3C 30 28 64, FD, FE")};
    const Converted out = ConvertBytes(Song(s));
    ASSERT_TRUE(out.valid);
    std::vector<SmfEvent> tempos;
    for (const SmfEvent& e : out.smf.tracks[0].events)
        if (e.IsMeta(0x51))
            tempos.push_back(e);
    ASSERT_GT(tempos.size(), 10u);
    EXPECT_EQ(tempos.front().tick, 0);
    EXPECT_EQ(tempos.back().bytes, Hex("FF 51 03 03 D0 90")); // exactly 240 at the end
    EXPECT_EQ(tempos.back().tick, 75);
    // The largest 24-bit value, so the first comparison holds for whatever tempo comes first.
    uint32_t previous = 0xFFFFFF;
    for (const SmfEvent& e : tempos) {
        const uint32_t us = (e.bytes[3] << 16) | (e.bytes[4] << 8) | e.bytes[5];
        EXPECT_LE(us, previous); // speeding up monotonically
        previous = us;
    }
    // A later tempo change cuts the glide short.
    s.tracks = {Note("E7 0A 80 40, E7 00 40 00, 3C 30 28 64, FD, FE")};
    const Converted cut = ConvertBytes(Song(s));
    ASSERT_TRUE(cut.valid);
    // Returns a reference into cut, which therefore has to stay alive as long as last is used.
    const SmfEvent& last = [&]() -> const SmfEvent& {
        const SmfEvent* l = nullptr;
        for (const SmfEvent& e : cut.smf.tracks[0].events)
            if (e.IsMeta(0x51))
                l = &e;
        return *l;
    }();
    EXPECT_EQ(last.tick, 10);
    EXPECT_EQ(last.bytes, Hex("FF 51 03 07 A1 20"));
}

} // namespace
} // namespace rcpcv_test
