// Undo records of one track after tracks were inserted or deleted: they must
// restore into the slot their track moved to, and a deleted track's records
// must not restore into whatever track took its slot. Judged by the bytes the
// native writer makes: undoing every edit after the track change must give the
// original song with the same track change.
#include "formats/VDLFileIO.h"
#include "model/UndoEventDelete.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void AddNote(VDLFile& song, int32_t track, uint8_t key, int32_t tick)
{
    song.Events(track).Insert(std::make_unique<Event>(key, 0, 0, 60, 100), Position(2, tick));
    song.Events(track).Normalize();
}

// Edits of every one-track record kind on tracks 3, 4, 5 and 7, each committed.
void RecordedEdits(VDLFile& song, UndoHistory& history)
{
    history.ReadyUndo("TInputWindowBase", song.Events(3).Clone(), 3, 0);
    AddNote(song, 3, 64, 0);
    history.AddUndoBuffer();

    EventList& four = song.Events(4);
    history.ReadyUndo("EVENTDELETE", std::make_unique<UndoEventDelete>(2, 3), 4, -1);
    four.InsertAt(std::make_unique<Event>(70, 0, 0, 1, 1), 2);
    four.InsertAt(std::make_unique<Event>(71, 0, 0, 1, 1), 3);
    four.Normalize();
    history.AddUndoBuffer();

    history.ReadyUndo("TrackHeader", song.Track(5).Clone(), 5, 0);
    song.Track(5).SetName("Strings");
    song.Track(5).channel = 9;
    history.AddUndoBuffer();

    history.ReadyUndo("EVENTLIST", song.Events(7).Clone(), 7, 0);
    AddNote(song, 7, 66, 120);
    history.AddUndoBuffer();
}

struct TrackChange {
    const char* name;
    std::function<void(VDLFile&, UndoHistory*)> change; // history null: the song alone
    int32_t recordsLeft;
};

void Insert(VDLFile& song, UndoHistory* history, int32_t index)
{
    song.InsertTrack(index);
    if (history)
        history->TrackInserted(index);
}

void Delete(VDLFile& song, UndoHistory* history, int32_t index)
{
    song.DeleteTrack(index);
    if (history)
        history->TrackDeleted(index);
}

const TrackChange Changes[] = {
    {"insert above every edited track", [](VDLFile& s, UndoHistory* h) { Insert(s, h, 2); }, 4},
    {"insert between the edited tracks", [](VDLFile& s, UndoHistory* h) { Insert(s, h, 5); }, 4},
    {"insert at an edited track's slot", [](VDLFile& s, UndoHistory* h) { Insert(s, h, 4); }, 4},
    {"append a track", [](VDLFile& s, UndoHistory* h) { Insert(s, h, s.TrackCount()); }, 4},
    {"delete a track above them", [](VDLFile& s, UndoHistory* h) { Delete(s, h, 1); }, 4},
    {"delete an edited track", [](VDLFile& s, UndoHistory* h) { Delete(s, h, 4); }, 3},
    {"delete two edited tracks", [](VDLFile& s, UndoHistory* h) { Delete(s, h, 3), Delete(s, h, 4); }, 2},
    {"delete, then insert", [](VDLFile& s, UndoHistory* h) { Delete(s, h, 0), Insert(s, h, 6); }, 4},
};

struct UndoTrackSlotsTest : ::testing::Test {
    VDLFile song;
    UndoHistory history {song};
    void SetUp() override { song.NewSong(); }
    Bytes Saved() { return VDLFileIO::ToBytes(song); }
};

TEST_F(UndoTrackSlotsTest, UndoAfterTracksMovedRestoresTheTracksTheRecordsWereMadeOn)
{
    for (const TrackChange& change : Changes) {
        SCOPED_TRACE(change.name);
        history.Clear();
        song.NewSong();
        VDLFile expected;
        expected.NewSong();
        change.change(expected, nullptr);

        RecordedEdits(song, history);
        change.change(song, &history);
        EXPECT_EQ(history.Depth(), change.recordsLeft);
        while (history.CanUndo())
            history.Undo();
        EXPECT_EQ(Saved(), VDLFileIO::ToBytes(expected)) << "undo restored into the wrong tracks";
    }
}

// A whole-song record puts back the track layout of its time, so the records
// older than it keep the slots they were made on; a record prepared before the
// track change and committed after it follows its track.
TEST_F(UndoTrackSlotsTest, RecordsBehindAWholeSongSnapshotAndPendingRecordsFollowTheirLayout)
{
    const Bytes original = Saved();
    history.ReadyUndo("TInputWindowBase", song.Events(3).Clone(), 3, 0);
    AddNote(song, 3, 64, 0);
    history.AddUndoBuffer();
    history.ReadyUndo("AllTrack", song.Clone(), 0, 0);
    AddNote(song, 9, 50, 10);
    history.AddUndoBuffer();
    history.ReadyUndo("EVENTLIST", song.Events(7).Clone(), 7, 0);
    AddNote(song, 7, 66, 120);
    history.AddUndoBuffer();
    Delete(song, &history, 1);
    history.Undo();
    EXPECT_EQ(history.Slot(0)->name, "AllTrack");
    history.Undo(); // the song before the deletion, with track 3's edit
    history.Undo();
    EXPECT_EQ(Saved(), original);

    // Pending over a deletion above, then over the deletion of its own track.
    history.Clear();
    history.ReadyUndo("TInputWindowBase", song.Events(6).Clone(), 6, 0);
    Delete(song, &history, 2);
    ASSERT_TRUE(history.Pending());
    EXPECT_EQ(history.Pending()->track, 5);
    const Bytes beforeEdit = Saved();
    AddNote(song, 5, 40, 0);
    history.AddUndoBuffer();
    history.Undo();
    EXPECT_EQ(Saved(), beforeEdit);

    history.ReadyUndo("TInputWindowBase", song.Events(6).Clone(), 6, 0);
    Delete(song, &history, 6);
    EXPECT_FALSE(history.Pending()) << "the record of a deleted track would restore into the next one";
    history.AddUndoBuffer();
    EXPECT_FALSE(history.CanUndo());
}

} // namespace
