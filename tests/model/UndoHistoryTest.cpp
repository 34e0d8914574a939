/*
 * Runs edits on a real song and checks what the undo history gives back. An edit has three steps
 * in a fixed order: ReadyUndo stores a snapshot as the pending record, the song is changed, and
 * AddUndoBuffer commits the record. Undo then applies the newest committed record to the song and
 * reports it through the notify callback, which the fixture collects in a list. The tests go
 * through records of one track, a row range, the conductor and the whole song.
 */
#include "model/UndoEventDelete.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        song.NewSong();
        history.SetNotify([this](int32_t code, int32_t a, int32_t b) { told.emplace_back(code, a, b); });
    }

    void AddNote(int32_t track, uint8_t key, int32_t tick)
    {
        song.Events(track).Insert(std::make_unique<Event>(key, 0, 0, 10, 100), Position(1, tick));
        // Puts the inserted note in its place and brings the end mark behind it, so the counts and
        // positions read afterwards are final.
        song.Events(track).Normalize();
    }
    // A recorded one-track edit: snapshot, change, commit.
    void RecordedNote(int32_t track, uint8_t key)
    {
        // The clone has to be taken before the note is added, since it is the state that Undo puts
        // back.
        history.ReadyUndo("TInputWindowBase", song.Events(track).Clone(), track, 0);
        AddNote(track, key, 0);
        history.AddUndoBuffer();
    }
    int32_t Count(int32_t track) { return song.Events(track).Count(); }

    // Has to stand before the history, which is constructed with a reference to it.
    VDLFile song;
    UndoHistory history {song};
    // Notices in the order they arrived, so the last element belongs to the latest Undo.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> told;
};

TEST_F(UndoHistoryTest, UndoRestoresTheNewestSnapshotsInTurn)
{
    const int32_t before = Count(5);
    RecordedNote(5, 60);
    RecordedNote(5, 61);
    EXPECT_EQ(Count(5), before + 2);
    history.Undo();
    EXPECT_EQ(Count(5), before + 1);
    // For a track record the second value of the notice is the track that was restored.
    EXPECT_EQ(told.back(), std::make_tuple(4, 5, -1));
    history.Undo();
    EXPECT_EQ(Count(5), before);
    EXPECT_FALSE(history.CanUndo());
    const size_t notices = told.size();
    history.Undo(); // empty: nothing happens
    EXPECT_EQ(Count(5), before);
    EXPECT_EQ(told.size(), notices);
}

TEST_F(UndoHistoryTest, OnlyTheNewest128OfManyChangesCanBeUndone)
{
    const int32_t before = Count(3);
    // Two more edits than the history holds. The two oldest records drop out, so their notes can
    // no longer be undone and remain in the final count.
    for (int i = 0; i < 130; ++i)
        RecordedNote(3, 60);
    EXPECT_EQ(history.Depth(), 128);
    int undone = 0;
    while (history.CanUndo()) {
        history.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 128);
    EXPECT_EQ(Count(3), before + 2);
}

TEST_F(UndoHistoryTest, PendingRecordsAreReplacedAndOnlyCommittedOnes)
{
    // A cancelled dialog leaves its record pending; it adds nothing to the history.
    history.ReadyUndo("Conductor", song.conductor.Clone(), 0, 0);
    // Only committed records count here; a pending one does not.
    EXPECT_FALSE(history.CanUndo());
    ASSERT_NE(history.Pending(), nullptr);
    EXPECT_EQ(history.Pending()->name, "Conductor");
    // There is one pending record at a time, so this takes the place of the conductor's, which
    // never reaches the history.
    history.ReadyUndo("EVENTLIST", song.Events(2).Clone(), 2, 0);
    EXPECT_EQ(history.Pending()->name, "EVENTLIST");
    history.AddUndoBuffer();
    EXPECT_EQ(history.Pending(), nullptr);
    EXPECT_EQ(history.Slot(0)->track, 2);
    history.AddUndoBuffer(); // nothing pending: nothing happens
    EXPECT_EQ(history.Depth(), 1);
}

TEST_F(UndoHistoryTest, UndoOfAnInsertionDeletesTheInsertedRows)
{
    EventList& events = song.Events(4);
    const int32_t before = events.Count();
    ASSERT_GE(before, 7);
    // Three inserts push this row down to 8. Finding its kind at 5 again shows that the right rows
    // were deleted.
    const uint8_t atFive = events.Get(5)->kind;
    // This record holds no copy of the track, only the first and last row, both included: 5 to 7
    // are the three rows inserted below. The undo depends on the new events still being there
    // after Normalize.
    history.ReadyUndo("EVENTDELETE", std::make_unique<UndoEventDelete>(5, 7), 4, -1);
    for (int i = 0; i < 3; ++i)
        events.InsertAt(std::make_unique<Event>(static_cast<uint8_t>(70 + i), 0, 0, 1, 1), 5 + i);
    events.Normalize();
    history.AddUndoBuffer();
    history.Undo();
    EXPECT_EQ(events.Count(), before);
    EXPECT_EQ(events.Get(5)->kind, atFive);
    EXPECT_EQ(told.back(), std::make_tuple(4, 4, -1));
}

TEST_F(UndoHistoryTest, UndoOfAWholeSongSnapshotRestoresTracksHeaderAndConductor)
{
    history.ReadyUndo("AllTrack", song.Clone(), 0, 0);
    AddNote(2, 60, 0);
    AddNote(9, 61, 0);
    song.header.SetTitle("changed");
    song.Track(7).SetName("renamed");
    TimeSignature twoFour;
    // The denominator keeps its default of 4, so this makes 2/4.
    twoFour.measure = 0;
    twoFour.numerator = 2;
    song.conductor.Set(twoFour);
    history.AddUndoBuffer();

    history.Undo();
    // An untouched new song is the reference, so every slot can be compared without listing its
    // contents.
    VDLFile fresh;
    fresh.NewSong();
    for (int32_t t = 0; t < VDLFile::SlotCount; ++t) {
        ASSERT_EQ(song.Events(t).Count(), fresh.Events(t).Count()) << t;
        // The casts reduce both tracks to their header fields; of the events only the number is
        // compared.
        EXPECT_EQ(
            static_cast<const VDLTrackHeader&>(song.Track(t)), static_cast<const VDLTrackHeader&>(fresh.Track(t)));
    }
    EXPECT_EQ(song.header.Title(), "Untitled");
    EXPECT_EQ(song.conductor.Find(0).numerator, 4);
    // Positions follow the restored conductor (1920 would be 2:0 in 2/4).
    EXPECT_EQ(song.Events(2).Get(song.Events(2).Count() - 1)->GetPosition(), Position(1, 0));
    EXPECT_EQ(told.back(), std::make_tuple(1, 0, 0));
}

TEST_F(UndoHistoryTest, UndoOfTheConductorRenumbersThePositionsOfTheTracks)
{
    AddNote(2, 60, 100); // 1:100 = 2020 in 4/4
    history.ReadyUndo("Conductor", song.conductor.Clone(), 0, 0);
    // Only measure 0 becomes 2/4 with 960 ticks, since a new song has a second entry at measure 1
    // that stays 4/4. Tick 2020 then reads as 1:1060.
    TimeSignature twoFour;
    twoFour.measure = 0;
    twoFour.numerator = 2;
    song.conductor.Set(twoFour);
    // Gives the track the positions of the changed conductor. Without this step they would still
    // read 1:100, and the test could not tell whether Undo renumbers them.
    song.Events(2).Normalize();
    history.AddUndoBuffer();
    history.Undo();
    const EventList& events = song.Events(2);
    // Without this flag the test would pass if no event stood at tick 2020.
    bool found = false;
    for (int32_t i = 0; i < events.Count(); ++i) {
        if (events.Get(i)->time == 2020) {
            EXPECT_EQ(events.Get(i)->GetPosition(), Position(1, 100));
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // No single track is meant, so the track value is -1 although the record was made with 0.
    EXPECT_EQ(told.back(), std::make_tuple(3, -1, 0));
}

TEST_F(UndoHistoryTest, ANewSongClearsTheHistory)
{
    RecordedNote(2, 60);
    // Leaves one committed and one pending record, and Clear has to drop both.
    history.ReadyUndo("Conductor", song.conductor.Clone(), 0, 0);
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.Pending(), nullptr);
    // If the pending record had survived, this would bring a state of the old song into the empty
    // history.
    history.AddUndoBuffer();
    EXPECT_FALSE(history.CanUndo());
}

} // namespace
