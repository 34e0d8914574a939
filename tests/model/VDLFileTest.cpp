/*
 * Checks the song object: the contents of a new song, the bytes of its two header records, and the
 * operations that work on whole tracks. A song holds a header, a conductor and 64 fixed track
 * slots, of which the header's track count says how many are in use. Inserting or deleting a track
 * moves contents between slots and never the slots themselves, so the pointers from event lists to
 * their track and song stay valid. The conductor reads its resolution from the header through a
 * pointer, which is why a change of resolution also changes the positions. Clones are deep and
 * refer to their own parts.
 */
#include "model/VDLFile.h"
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class NewSongTest : public ::testing::Test {
protected:
    // The argument is the module number that the tracks of the new song receive, as the track
    // tests check.
    void SetUp() override { song.NewSong(35); }
    VDLFile song;
};

TEST_F(NewSongTest, HeaderDefaults)
{
    EXPECT_TRUE(song.header.HasMagic());
    // The magic fills its eight bytes without a terminating NUL, so the length has to be given.
    EXPECT_EQ(std::string(song.header.magic.data(), 8), "VRDL0101");
    EXPECT_EQ(song.header.resolution, 480);
    // The conductor track, the setup track and one track for each of the 16 channels.
    EXPECT_EQ(song.header.trackCount, 18);
    EXPECT_EQ(song.header.wrdTrack, 0);
    EXPECT_EQ(song.header.Title(), "Untitled");
    EXPECT_EQ(song.header.Copyright(), "Copyright(C) by ?");
    EXPECT_EQ(song.header.conductorOffset, 0);
    std::array<uint8_t, 768> bytes = song.header.ToBytes();
    // The range between the last number field, which ends at byte 13, and the title at 256 has to
    // be written as zeros, as does everything behind the conductor offset.
    for (size_t i = 14; i < 256; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    for (size_t i = 516; i < 768; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(NewSongTest, ConductorDefaults)
{
    ASSERT_EQ(song.conductor.Count(), 2);
    EXPECT_EQ(song.conductor[0].measure, 0);
    EXPECT_EQ(song.conductor[0].Mark(), "Setup");
    EXPECT_EQ(song.conductor[1].measure, 1);
    EXPECT_EQ(song.conductor[1].Mark(), "Start");
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(song.conductor[i].numerator, 4);
        EXPECT_EQ(song.conductor[i].denominator, 4);
        EXPECT_EQ(song.conductor[i].key, 0);
    }
    // Measure 0 is the setup measure, so the music starts at tick 1920.
    EXPECT_EQ(song.conductor.PositionToTicks(Position(1, 0)), 1920);
}

TEST_F(NewSongTest, TracksInUseEndAtTheSetupMeasure)
{
    // Tracks in use carry their end mark at the barline after the setup measure, even when their
    // last event comes much earlier.
    for (int t = 0; t < 18; ++t) {
        const EventList& events = song.Events(t);
        ASSERT_GT(events.Count(), 0) << t;
        const Event* end = events.Get(events.Count() - 1);
        EXPECT_EQ(end->kind, EVENT_END) << t;
        EXPECT_EQ(end->time, 1920u) << t;
        EXPECT_EQ(end->GetPosition(), Position(1, 0)) << t;
        EXPECT_EQ(events.Length(), 1920u) << t;
    }
    // Slots not in use are not empty: each holds an end mark at tick 0, so a list always has a
    // last event to read.
    for (int t = 18; t < 64; ++t) {
        ASSERT_EQ(song.Events(t).Count(), 1) << t;
        EXPECT_EQ(song.Events(t).Get(0)->kind, EVENT_END);
        EXPECT_EQ(song.Events(t).Get(0)->time, 0u);
    }
}

TEST_F(NewSongTest, ConductorAndSetupTracks)
{
    const VDLTrack& conductorTrack = song.Track(0);
    EXPECT_EQ(conductorTrack.Name(), "Conductor Track");
    // The tempo and the end mark.
    ASSERT_EQ(conductorTrack.events.Count(), 2);
    const Event* tempo = conductorTrack.events.Get(0);
    EXPECT_EQ(tempo->kind, EVENT_CC);
    EXPECT_EQ(tempo->number, CC_TEMPO);
    EXPECT_EQ(tempo->value, 120);
    EXPECT_EQ(tempo->time, 0u);

    const VDLTrack& setup = song.Track(1);
    EXPECT_EQ(setup.Name(), "System Setup");
    EXPECT_EQ(setup.port, 0);
    EXPECT_EQ(setup.channel, 0);
    // Two setup events and the end mark.
    ASSERT_EQ(setup.events.Count(), 3);
    EXPECT_EQ(setup.events.Get(0)->number, 160);
    EXPECT_EQ(setup.events.Get(0)->GetPosition(), Position(0, 0));
    EXPECT_EQ(setup.events.Get(1)->number, 161);
    EXPECT_EQ(setup.events.Get(1)->GetPosition(), Position(0, 240));
    EXPECT_EQ(setup.events.Get(1)->value, 0);
}

TEST_F(NewSongTest, ChannelTracks)
{
    struct Expected {
        uint8_t kind, number;
        int32_t tick;
        uint16_t gate, value;
    };
    // The events stand 60 ticks apart from 480 to 900, after the setup track's last event at 240
    // and well inside the 1920 ticks of the measure. Different ticks keep their order fixed.
    const std::vector<Expected> setupEvents = {
        {EVENT_CC, 7, 480, 0, 100},
        {EVENT_CC, 10, 540, 0, 64},
        {EVENT_PC, 0, 600, 0xFFFF, 0},
        {EVENT_CC, 91, 660, 0, 40},
        {EVENT_CC, 93, 720, 0, 0},
        {EVENT_CC, 94, 780, 0, 0},
        {EVENT_CC, 74, 840, 0, 64},
        {EVENT_CC, 71, 900, 0, 64},
    };
    for (int t = 2; t < 18; ++t) {
        const VDLTrack& track = song.Track(t);
        // Track t plays channel t - 2 counted from 0, and the name counts from 1. Track 11 is
        // therefore channel 9, shown as #10, the rhythm channel.
        const std::string name = t == 11 ? "CH #10 (Rhythm channel)" : "CH #" + std::to_string(t - 1);
        EXPECT_EQ(track.Name(), name);
        EXPECT_EQ(track.mode, t == 11 ? TRACK_RHYTHM : TRACK_MELODY) << t;
        EXPECT_EQ(track.port, 0);
        EXPECT_EQ(track.channel, t - 2);
        EXPECT_EQ(track.module, 35);
        EXPECT_EQ(track.drumBankMsb, 127);
        EXPECT_EQ(track.drumBankLsb, 0);
        EXPECT_EQ(track.drumProgram, 0);
        // Eight setup events and the end mark.
        ASSERT_EQ(track.events.Count(), 9) << t;
        for (size_t i = 0; i < setupEvents.size(); ++i) {
            const Event* event = track.events.Get(static_cast<int32_t>(i));
            EXPECT_EQ(event->kind, setupEvents[i].kind) << t << " " << i;
            EXPECT_EQ(event->number, setupEvents[i].number) << t << " " << i;
            EXPECT_EQ(event->GetPosition(), Position(0, setupEvents[i].tick)) << t << " " << i;
            EXPECT_EQ(event->gate, setupEvents[i].gate) << t << " " << i;
            EXPECT_EQ(event->value, setupEvents[i].value) << t << " " << i;
        }
    }
}

TEST_F(NewSongTest, NewSongResetsAChangedSong)
{
    // Changes each part that NewSong has to reset, including slot 30, which lies outside the 18
    // tracks in use.
    song.header.resolution = 96;
    song.header.SetTitle("Other");
    song.conductor.Set(TimeSignature {});
    song.Events(30).Insert(std::make_unique<Event>(60, 0, 0, 10, 10), Position(2, 0));
    song.Track(30).SetName("x");
    song.NewSong(7);
    EXPECT_EQ(song.header.Title(), "Untitled");
    EXPECT_EQ(song.header.resolution, 480);
    EXPECT_EQ(song.conductor.Count(), 2);
    EXPECT_EQ(song.Events(30).Count(), 1);
    EXPECT_EQ(song.Track(30).Name(), "");
    // The new module number reaches unused slots too, not only the channel tracks.
    EXPECT_EQ(song.Track(30).module, 7);
    EXPECT_EQ(song.Track(3).module, 7);
}

TEST(VDLHeaderTest, ByteLayout)
{
    VDLHeader header;
    header.SetMagic();
    // This is 480. The two bytes differ, so the checks below show that the low byte is written
    // first.
    header.resolution = 0x01E0;
    header.trackCount = 0x0012;
    header.wrdTrack = 0x0203;
    header.SetTitle("Song");
    header.SetCopyright("(C)");
    // A negative value shows that the offset is stored as four signed bytes: -2 becomes FE FF FF
    // FF in bytes 512 to 515.
    header.conductorOffset = -2;
    // The first byte behind the offset. Reserved bytes have to survive a write and a read, or
    // saving would lose them.
    header.reserved2[0] = 0x55;
    std::array<uint8_t, 768> bytes {};
    header.WriteTo(bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()), 8), "VRDL0101");
    EXPECT_EQ(bytes[8], 0xE0);
    EXPECT_EQ(bytes[9], 0x01);
    EXPECT_EQ(bytes[10], 0x12);
    EXPECT_EQ(bytes[12], 0x03);
    EXPECT_EQ(bytes[13], 0x02);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[256])), "Song");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[384])), "(C)");
    EXPECT_EQ(bytes[512], 0xFE);
    EXPECT_EQ(bytes[515], 0xFF);
    EXPECT_EQ(bytes[516], 0x55);
    VDLHeader read;
    read.ReadFrom(bytes);
    EXPECT_EQ(read, header);
    // One byte short of the 768 of a header: reading has to throw and not take bytes from behind
    // the buffer.
    std::array<uint8_t, 767> small {};
    EXPECT_THROW(read.ReadFrom(small), std::out_of_range);
}

TEST(VDLHeaderTest, MagicIgnoresCaseAndTextsAreBounded)
{
    VDLHeader header;
    // Copies exactly eight characters, as the field has no room for the NUL of the literal.
    std::memcpy(header.magic.data(), "vrdl0101", 8);
    EXPECT_TRUE(header.HasMagic());
    std::memcpy(header.magic.data(), "VRDL0102", 8);
    EXPECT_FALSE(header.HasMagic());

    header.SetTitle(std::string(300, 'a'));
    // The field has 128 bytes, and a stored text leaves the last one for the NUL.
    EXPECT_EQ(header.Title().size(), 127u);
    EXPECT_EQ(header.title[127], '\0');
    // A stored field without a NUL (from a file) still reads as at most 127 bytes.
    header.title.fill('b');
    EXPECT_EQ(header.Title().size(), 127u);
}

TEST(VDLTrackHeaderTest, ByteLayout)
{
    VDLTrackHeader header;
    // Four different bytes, so any mistake in their order shows in the comparison below.
    header.recordSize = 0x01020304;
    header.mode = 1;
    header.port = 2;
    header.channel = 255;
    // The shifts are signed single bytes: -1 is written as 0xFF and -5 as 0xFB.
    header.keyShift = -1;
    header.stepShift = -5;
    header.velocityShift = 10;
    header.module = 35;
    header.drumBankMsb = 127;
    header.drumBankLsb = 1;
    header.drumProgram = 2;
    header.SetName("Piano");
    std::array<uint8_t, 128> bytes {};
    header.WriteTo(bytes);
    const std::array<uint8_t, 4> size {0x04, 0x03, 0x02, 0x01};
    EXPECT_TRUE(std::equal(size.begin(), size.end(), bytes.begin()));
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[17], 2);
    EXPECT_EQ(bytes[18], 255);
    EXPECT_EQ(bytes[19], 0xFF);
    EXPECT_EQ(bytes[20], 0xFB);
    EXPECT_EQ(bytes[21], 10);
    EXPECT_EQ(bytes[32], 35);
    EXPECT_EQ(bytes[33], 127);
    EXPECT_EQ(bytes[34], 1);
    EXPECT_EQ(bytes[35], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[64])), "Piano");
    VDLTrackHeader read;
    read.ReadFrom(bytes);
    EXPECT_EQ(read, header);

    // The name field takes bytes 64 to 127, which leaves 63 characters and a NUL.
    header.SetName(std::string(100, 'n'));
    EXPECT_EQ(header.Name().size(), 63u);
}

TEST(VDLFileTest, ClearTrackBytes)
{
    VDLFile song;
    // Set before the clearing because ClearTrack writes this number into byte 32.
    song.SetDefaultModule(9);
    song.Track(4).SetName("gone");
    song.Track(4).recordSize = 1234;
    song.Events(4).Append(std::make_unique<Event>(60, 0, 10, 1, 1));
    song.ClearTrack(4);
    std::array<uint8_t, 128> bytes = song.Track(4).ToBytes();
    for (size_t i = 0; i < 128; ++i) {
        uint8_t expected = 0;
        // The unnamed gaps between the fields are filled with 255, while the fields themselves go
        // to 0 except for the module and the drum bank.
        if ((i >= 22 && i < 32) || (i >= 36 && i < 64))
            expected = 255;
        if (i == 32)
            expected = 9;
        if (i == 33)
            expected = 127;
        EXPECT_EQ(bytes[i], expected) << i;
    }
    // A cleared track is back to a single end mark; the appended note is gone.
    ASSERT_EQ(song.Events(4).Count(), 1);
    EXPECT_EQ(song.Events(4).Get(0)->kind, EVENT_END);
    EXPECT_EQ(song.Events(4).Get(0)->time, 0u);
    song.ClearTrack(64); // no such slot: nothing
    song.ClearTrack(-1);
}

class SongTest : public NewSongTest {
protected:
    // Copies the names into strings of their own, so the result can be compared after the song has
    // changed.
    std::vector<std::string> Names(int32_t count)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < count; ++i)
            names.emplace_back(song.Track(i).Name());
        return names;
    }
};

TEST_F(SongTest, TrackBackReferencesNeverChange)
{
    for (int32_t i = 0; i < 64; ++i) {
        // Each event list refers to the song and the track it sits in, for every slot and not only
        // those in use.
        EXPECT_EQ(song.Events(i).Song(), &song);
        EXPECT_EQ(song.Events(i).Track(), &song.Track(i));
    }
    EXPECT_EQ(song.conductor.ResolutionSource(), &song.header.resolution);
    // Both operations shift the contents of many slots. The checks that follow hold only if the
    // references are left alone and not moved along.
    song.InsertTrack(1);
    song.DeleteTrack(0);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_EQ(song.Events(i).Track(), &song.Track(i));
}

TEST_F(SongTest, InsertTrackShiftsAndClears)
{
    // Tracks 2 to 17 move up to 3 to 18, and slot 2 is left cleared.
    song.InsertTrack(2);
    EXPECT_EQ(song.TrackCount(), 19);
    EXPECT_EQ(song.Track(2).Name(), "");
    EXPECT_EQ(song.Events(2).Count(), 1);
    EXPECT_EQ(song.Track(3).Name(), "CH #1");
    // The channel moves with its track and is not derived again from the slot number.
    EXPECT_EQ(song.Track(3).channel, 0);
    EXPECT_EQ(song.Events(3).Count(), 9);
    EXPECT_EQ(song.Events(3).Get(0)->value, 100);
    EXPECT_EQ(song.Track(18).Name(), "CH #16");
    // The copied events are independent of the slot they came from.
    EXPECT_NE(song.Events(3).Get(0), song.Events(4).Get(0));
}

TEST_F(SongTest, InsertTrackIsRefusedAt63Tracks)
{
    // Inserting at the current count appends a track behind the last one.
    while (song.TrackCount() < 63)
        song.InsertTrack(song.TrackCount());
    // The limit is one less than the 64 slots, so the last slot is never in use.
    EXPECT_EQ(song.TrackCount(), 63);
    // Takes all 64 names, so a refused insert that had still shifted something would be noticed.
    const std::vector<std::string> before = Names(64);
    song.InsertTrack(1);
    EXPECT_EQ(song.TrackCount(), 63);
    EXPECT_EQ(Names(64), before);
    song.InsertTrack(-1);
    song.InsertTrack(100);
}

TEST_F(SongTest, DeleteTrackZeroMakesTheNextOneTheConductorTrack)
{
    song.DeleteTrack(0);
    EXPECT_EQ(song.TrackCount(), 17);
    EXPECT_EQ(song.Track(0).Name(), "System Setup");
    EXPECT_EQ(song.Events(0).Get(0)->number, 160);
    // With 17 tracks left, 16 is the last one in use.
    EXPECT_EQ(song.Track(16).Name(), "CH #16");
    // The slot after the new last track keeps its old contents.
    EXPECT_EQ(song.Track(17).Name(), "CH #16");
    song.DeleteTrack(17); // not in use: nothing
    EXPECT_EQ(song.TrackCount(), 17);
}

TEST_F(SongTest, ChangeResolutionWithRescale)
{
    EventList& track = song.Events(20);
    // Switches to 96 without touching ticks, so that the events added next are written in the
    // resolution the rescale starts from.
    song.ChangeResolution(96, false);
    track.Clear();
    track.Append(std::make_unique<Event>(60, 0, 1, 1, 100));
    track.Append(std::make_unique<Event>(EVENT_REST, 0, 96, 48, 0));
    track.Append(std::make_unique<Event>(EVENT_CC, 7, 96, 48, 0)); // gate of a control is not a length
    track.Append(std::make_unique<Event>(EVENT_END, 0, 400, 0, 0));
    track.Normalize();
    // Slots 0 to 20 now count as in use, which includes the track under test.
    song.header.trackCount = 21;
    // From 96 to 480 the factor is 5: the end mark goes from 400 to 2000, and with measures of
    // 1920 ticks that is 1:80.
    song.ChangeResolution(480, true);
    EXPECT_EQ(song.Resolution(), 480);
    EXPECT_EQ(track.Get(0)->time, 5u);
    EXPECT_EQ(track.Get(0)->gate, 5);
    EXPECT_EQ(track.Get(1)->time, 480u);
    EXPECT_EQ(track.Get(1)->gate, 240);
    EXPECT_EQ(track.Get(2)->gate, 48);
    EXPECT_EQ(track.Get(3)->time, 2000u);
    EXPECT_EQ(track.Get(3)->GetPosition(), Position(1, 80));

    // 3 * 96 / 480 is 0.6. The expected 1 shows that times are rounded to the nearest tick, where
    // cutting off would give 0.
    track.Get(0)->time = 3;
    track.Normalize();
    song.ChangeResolution(96, true);
    EXPECT_EQ(track.Get(0)->time, 1u);
    EXPECT_EQ(track.Get(1)->time, 96u);
    // 2000 ticks shrink to 400, and measures now have 384, which leaves 16.
    EXPECT_EQ(track.Get(3)->GetPosition(), Position(1, 16));
}

TEST_F(SongTest, ChangeResolutionWithoutRescaleKeepsTicks)
{
    song.ChangeResolution(96, false);
    EXPECT_EQ(song.Resolution(), 96);
    // Row 8 is the end mark, behind the eight setup events of a channel track.
    const Event* end = song.Events(5).Get(8);
    EXPECT_EQ(end->time, 1920u);
    EXPECT_EQ(end->GetPosition(), Position(5, 0)); // measures are 384 ticks now
    song.ChangeResolution(0, true);                // refused
    EXPECT_EQ(song.Resolution(), 96);
    // Written straight into the header, since ChangeResolution refuses 0 and could not produce
    // this state.
    song.header.resolution = 0;
    song.ChangeResolution(480, true); // no old resolution to scale from: ticks stay
    EXPECT_EQ(song.Resolution(), 480);
    EXPECT_EQ(song.Events(5).Get(8)->time, 1920u);
}

TEST_F(SongTest, CloneIsDeepAndRestores)
{
    // Replaces the entry at measure 0, so the conductor differs from that of a new song but still
    // has two entries.
    song.conductor.Set(TimeSignature {});
    std::unique_ptr<UndoObject> clone = song.Clone();
    EXPECT_EQ(clone->TypeId(), UndoTypeId::VDLFile);
    auto* copy = dynamic_cast<VDLFile*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->header, song.header);
    EXPECT_EQ(copy->conductor.Entries(), song.conductor.Entries());
    // The copy's conductor has to read the copy's own header. A pointer into the original would
    // dangle once that song is gone and would follow its changes until then.
    EXPECT_EQ(copy->conductor.ResolutionSource(), &copy->header.resolution);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(
            static_cast<const VDLTrackHeader&>(copy->Track(i)), static_cast<const VDLTrackHeader&>(song.Track(i)));
        ASSERT_EQ(copy->Events(i).Count(), song.Events(i).Count());
        // The event lists likewise belong to the copy, and the loop below makes sure that no event
        // is shared.
        EXPECT_EQ(copy->Events(i).Song(), copy);
        for (int32_t e = 0; e < song.Events(i).Count(); ++e)
            EXPECT_NE(copy->Events(i).Get(e), song.Events(i).Get(e));
    }

    // Changes the tracks, the header and the conductor, so each has something to restore. After
    // this, slot 3 holds CH #3, and the restore has to bring CH #2 back.
    song.DeleteTrack(3);
    song.header.SetTitle("changed");
    song.conductor.Clear();
    song.RestoreFrom(*copy);
    EXPECT_EQ(song.header.Title(), "Untitled");
    EXPECT_EQ(song.TrackCount(), 18);
    EXPECT_EQ(song.Track(3).Name(), "CH #2");
    EXPECT_EQ(song.conductor.Count(), 2);
}

TEST_F(SongTest, HeaderClonesCopyOnlyTheirBytes)
{
    // Cloning a track through its header part gives a header alone, without the events.
    std::unique_ptr<UndoObject> trackClone = song.Track(2).Clone();
    EXPECT_EQ(trackClone->TypeId(), UndoTypeId::VDLTrackHeaderU);
    // The whole track reports the same type id as its header clone, so the id does not tell them
    // apart; the failed cast to VDLTrack below does.
    EXPECT_EQ(song.Track(2).TypeId(), UndoTypeId::VDLTrackHeaderU);
    auto* header = dynamic_cast<VDLTrackHeaderU*>(trackClone.get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(dynamic_cast<VDLTrack*>(trackClone.get()), nullptr);
    EXPECT_EQ(header->Name(), "CH #1");

    std::unique_ptr<UndoObject> headerClone = song.header.Clone();
    EXPECT_EQ(headerClone->TypeId(), UndoTypeId::VDLHeaderU);
    EXPECT_EQ(dynamic_cast<VDLHeaderU&>(*headerClone).Title(), "Untitled");
}

} // namespace
