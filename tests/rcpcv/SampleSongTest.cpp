// The two freely licensed sample songs (samples/LICENSE): an RCP with 4-byte records and
// a G36 with 6-byte records. Expected values were read off the bytes by hand.

#include <gtest/gtest.h>

#include "ConverterTestSupport.h"
#include "rcpcv/RcpParser.h"

namespace rcpcv_test {
namespace {

// Collects ticks in event order; they count from the start of the track, not from the previous
// event.
std::vector<int64_t> NoteOnTicks(const SmfTrack& t)
{
    std::vector<int64_t> ticks;
    for (const SmfEvent& e : t.events)
        if (e.IsNoteOn())
            ticks.push_back(e.tick);
    return ticks;
}

std::vector<int> NoteOnKeys(const SmfTrack& t)
{
    std::vector<int> keys;
    // In a note-on message byte 0 is the status and byte 1 the key, so 90 3C 64 gives 0x3C.
    for (const SmfEvent& e : t.events)
        if (e.IsNoteOn())
            keys.push_back(e.bytes[1]);
    return keys;
}

// A failed ASSERT leaves only this helper, not the calling test, so callers assert the track count
// themselves before indexing.
void ExpectWellFormed(const Converted& out)
{
    ASSERT_TRUE(out.result.ok) << out.result.error;
    ASSERT_TRUE(out.valid) << out.readError;
    EXPECT_EQ(out.smf.format, 1);
    for (std::size_t i = 0; i < out.smf.tracks.size(); ++i) {
        std::string error;
        EXPECT_TRUE(NotesBalanced(out.smf.tracks[i], error)) << "track " << i << ": " << error;
    }
}

TEST(SampleSongs, RcpHeaderAndTracks)
{
    const Bytes image = SampleBytes("sample-v2.rcp");
    // Pins the sample, as the values below hold for these bytes only. A 1414-byte header and 18
    // track headers of 44 bytes leave 148 bytes, room for 37 four-byte records.
    ASSERT_EQ(image.size(), 2354u);
    std::string error;
    const auto song = rcpcv::RcpParser::Parse(image.data(), image.size(), &error);
    ASSERT_TRUE(song) << error;
    EXPECT_EQ(song->layout, rcpcv::RecordLayout::Four);
    EXPECT_EQ(song->title, "Test song");
    // Fatal on purpose: the checks below index up to track 17.
    ASSERT_EQ(song->tracks.size(), 18u);
    EXPECT_EQ(song->tracks[0].records.size(), 20u);
    EXPECT_EQ(song->tracks[9].rhythm, 0x80);
    EXPECT_EQ(song->tracks[9].channelByte, 0x09);
    EXPECT_FALSE(song->tracks[9].TransposeEnabled());
    for (std::size_t i = 16; i < 18; ++i)
        EXPECT_EQ(song->tracks[i].channelByte, 0xFF);
    EXPECT_TRUE(song->warnings.empty());
}

TEST(SampleSongs, RcpConvertsToExpectedSmf)
{
    const Converted out = ConvertBytes(SampleBytes("sample-v2.rcp"));
    ExpectWellFormed(out);
    EXPECT_EQ(out.smf.division, 48);
    // One conductor plus all 18 song tracks; the two with channel byte 0xFF are counted as well.
    ASSERT_EQ(out.smf.tracks.size(), 19u);
    const SmfTrack& conductor = out.smf.tracks[0];
    EXPECT_EQ(conductor.events[0].bytes, Hex("FF 03 09 54 65 73 74 20 73 6F 6E 67")); // "Test song"
    bool tempo = false;
    for (const SmfEvent& e : conductor.events)
        if (e.IsMeta(0x51)) {
            // The event holds microseconds per quarter note: 0x07A120 is 500000, and 60000000 /
            // 500000 = 120.
            EXPECT_EQ(e.bytes, Hex("FF 51 03 07 A1 20")); // 120 BPM
            tempo = true;
        }
    // Without this flag a conductor with no tempo event would pass the loop unnoticed.
    EXPECT_TRUE(tempo);
    // Track 1: C-major scale up in quarters over two bars, then down in quavers.
    const SmfTrack& t1 = out.smf.tracks[1];
    EXPECT_EQ(t1.NoteOns(), 16u);
    EXPECT_EQ(NoteOnKeys(t1),
        (std::vector<int> {
            0x3C, 0x3E, 0x40, 0x41, 0x43, 0x45, 0x47, 0x48, 0x48, 0x47, 0x45, 0x43, 0x41, 0x40, 0x3E, 0x3C}));
    // Eight steps of 48 ticks, one quarter each at division 48, reach 384; from there the steps
    // are 24.
    EXPECT_EQ(NoteOnTicks(t1),
        (std::vector<int64_t> {0, 48, 96, 144, 192, 240, 288, 336, 384, 408, 432, 456, 480, 504, 528, 552}));
    // The last note starts at 552 and its step of 24 ends the track at 576, which is where the
    // conductor has to end too.
    EXPECT_EQ(t1.EndTick(), 576);
    EXPECT_EQ(conductor.EndTick(), 576);
    std::size_t notes = 0;
    for (const SmfTrack& t : out.smf.tracks)
        notes += t.NoteOns();
    // The same 16 as on track 1, so no other track may hold a note.
    EXPECT_EQ(notes, 16u);
}

TEST(SampleSongs, G36HeaderAndTracks)
{
    const Bytes image = SampleBytes("sample-v3.g36");
    ASSERT_EQ(image.size(), 5190u);
    std::string error;
    const auto song = rcpcv::RcpParser::Parse(image.data(), image.size(), &error);
    ASSERT_TRUE(song) << error;
    EXPECT_EQ(song->layout, rcpcv::RecordLayout::Six);
    EXPECT_EQ(song->title, "Test song");
    ASSERT_EQ(song->tracks.size(), 36u); // the RCFW trailer after track 36 is not a track
    EXPECT_EQ(song->tracks[0].records.size(), 11u);
    EXPECT_EQ(song->tracks[9].rhythm, 0x80);
    EXPECT_EQ(song->tracks[9].channelByte, 0x09);
    EXPECT_FALSE(song->tracks[9].TransposeEnabled());
    for (std::size_t i = 16; i < 36; ++i)
        EXPECT_EQ(song->tracks[i].channelByte, 0xFF) << i;
    // The memo's 30-byte lines are kept together, so the words crossing them stay whole.
    ASSERT_EQ(song->memo.size(), 1u);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test;
    // text after the sentence is allowed.
    EXPECT_EQ(song->memo[0].rfind("This is a song file for testing recomposer-file.", 0), 0u);
    EXPECT_TRUE(song->warnings.empty());
}

TEST(SampleSongs, G36ConvertsToExpectedSmf)
{
    const Converted out = ConvertBytes(SampleBytes("sample-v3.g36"));
    ExpectWellFormed(out);
    EXPECT_EQ(out.smf.division, 48);
    // The conductor and 36 song tracks, again with the switched-off ones included.
    ASSERT_EQ(out.smf.tracks.size(), 37u);
    const SmfTrack& t1 = out.smf.tracks[1];
    EXPECT_EQ(NoteOnKeys(t1), (std::vector<int> {0x3C, 0x3E, 0x40, 0x41, 0x43, 0x45, 0x47, 0x48}));
    EXPECT_EQ(NoteOnTicks(t1), (std::vector<int64_t> {0, 48, 96, 144, 192, 240, 288, 336}));
    // The eighth note starts at 336, and one more quarter of 48 gives 384.
    EXPECT_EQ(t1.events.back().tick, 384);
    // Events drops the title, memo text and end-of-track, leaving the time signature, key and
    // tempo. In FF 58 the denominator is a power of two, so 04 02 means 4/4. Canonical sends the
    // expected text through the same formatter, so only the content is compared.
    EXPECT_EQ(
        Events(out.smf.tracks[0], true), Canonical("0: FF 58 04 04 02 18 08; 0: FF 59 02 00 00; 0: FF 51 03 07 A1 20"));
    std::size_t notes = 0;
    for (const SmfTrack& t : out.smf.tracks)
        notes += t.NoteOns();
    EXPECT_EQ(notes, 8u);
}

} // namespace
} // namespace rcpcv_test
