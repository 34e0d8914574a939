// Undo and redo over every kind of undo record, judged by the bytes the native
// writer makes of the song: redo after undo must give exactly the bytes of
// before the undo.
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

// Inserts by musical position, not by row, and normalizes after each note, so callers can add
// several notes in turn without a step of their own.
void AddNote(VDLFile& song, int32_t track, uint8_t key, int32_t measure, int32_t tick)
{
    song.Events(track).Insert(std::make_unique<Event>(key, 0, 0, 60, 100), Position(measure, tick));
    song.Events(track).Normalize();
}

// One recorded edit of each record kind: snapshot, change, commit.
struct RecordKind {
    // The order inside recordedEdit is essential: the snapshot has to be taken before the change,
    // or undo would restore the changed state. Everything between ReadyUndo and AddUndoBuffer
    // becomes a single step.
    const char* name;
    std::function<void(VDLFile&, UndoHistory&)> recordedEdit;
};

// Two tests below pick entries by index (0 for events, 4 for the track header), so new kinds
// belong at the end.
const RecordKind Kinds[] = {
    {"one track's events",
        [](VDLFile& song, UndoHistory& history) {
            history.ReadyUndo("TInputWindowBase", song.Events(3).Clone(), 3, 0);
            AddNote(song, 3, 64, 2, 0);
            AddNote(song, 3, 67, 2, 240);
            history.AddUndoBuffer();
        }},
    {"the conductor",
        [](VDLFile& song, UndoHistory& history) {
            history.ReadyUndo("Conductor", song.conductor.Clone(), 0, 0);
            TimeSignature threeFour;
            threeFour.measure = 2;
            threeFour.numerator = 3;
            threeFour.SetMark("Waltz");
            song.conductor.Set(threeFour);
            // A different measure length concerns the events of every track, not just the
            // conductor, so all lists are normalized before the commit.
            for (int32_t t = 0; t < song.TrackCount(); ++t)
                song.Events(t).Normalize();
            history.AddUndoBuffer();
        }},
    {"the whole song",
        [](VDLFile& song, UndoHistory& history) {
            // The edit touches events of two tracks, the title, a track name and the conductor, so
            // a restore that misses one of these parts shows up in the bytes.
            history.ReadyUndo("AllTrack", song.Clone(), 0, 0);
            AddNote(song, 2, 50, 3, 0);
            AddNote(song, 9, 51, 1, 10);
            song.header.SetTitle("all tracks");
            song.Track(5).SetName("renamed");
            TimeSignature sixEight;
            sixEight.measure = 4;
            sixEight.numerator = 6;
            sixEight.denominator = 8;
            song.conductor.Set(sixEight);
            history.AddUndoBuffer();
        }},
    {"an event-delete range",
        [](VDLFile& song, UndoHistory& history) {
            EventList& events = song.Events(4);
            // This record is made from two row numbers and gets no copy of the events. Rows 5, 6
            // and 7 do not exist in their new form yet; the loop inserts them, and undo takes that
            // range out again, both ends included. Redo must still bring the three events back.
            history.ReadyUndo("EVENTDELETE", std::make_unique<UndoEventDelete>(5, 7), 4, -1);
            for (int i = 0; i < 3; ++i)
                events.InsertAt(std::make_unique<Event>(static_cast<uint8_t>(70 + i), 0, 0, 1, 1), 5 + i);
            events.Normalize();
            history.AddUndoBuffer();
        }},
    {"a track header",
        [](VDLFile& song, UndoHistory& history) {
            // Only the header of the track is cloned, as the edit leaves its events alone.
            history.ReadyUndo("TrackHeader", song.Track(6).Clone(), 6, 0);
            song.Track(6).SetName("Strings");
            song.Track(6).channel = 9;
            song.Track(6).keyShift = 5;
            history.AddUndoBuffer();
        }},
    {"the song header",
        [](VDLFile& song, UndoHistory& history) {
            history.ReadyUndo("Header", song.header.Clone(), 0, 0);
            song.header.SetTitle("retitled");
            song.header.SetCopyright("(C) someone");
            song.header.wrdTrack = 3;
            history.AddUndoBuffer();
        }},
};

// What happens between the edit and its undo: nothing, or a track inserted
// or deleted below the edited tracks, so that every slot above moves.
struct Between {
    // The change adds no step of its own: one undo still empties the undo side. Undo and redo must
    // therefore find the edited track in its new slot and leave the inserted or deleted track as
    // it is.
    const char* name;
    std::function<void(VDLFile&)> change;
};

const Between Betweens[] = {
    {"nothing", [](VDLFile&) {}},
    {"a track inserted", [](VDLFile& song) { song.InsertTrack(2); }},
    {"a track deleted", [](VDLFile& song) { song.DeleteTrack(2); }},
};

class UndoRedoTest : public ::testing::Test {
protected:
    // Tests that loop over cases also call this by hand, so it has to bring a used song back to
    // the same starting state.
    void SetUp() override
    {
        song.NewSong();
        // Every track has enough rows for an insertion at row 5, also after its slot moved.
        for (int32_t t = 1; t <= 12; ++t)
            for (int32_t n = 0; n < 10; ++n)
                AddNote(song, t, static_cast<uint8_t>(40 + t + n), 1, n * 96);
        history.SetNotify([this](int32_t code, int32_t a, int32_t b) {
            told.push_back({code, a, b});
            // Restoring has to be read inside the callback, since it is false again by the time
            // Undo or Redo returns.
            restoringWhenTold.push_back(history.Restoring());
        });
    }
    Bytes Saved() { return VDLFileIO::ToBytes(song); }

    struct Told {
        int32_t code, a, b;
    };
    VDLFile song;
    // The history is built on the song, so the song must stay declared before it.
    UndoHistory history {song};
    std::vector<Told> told;
    std::vector<bool> restoringWhenTold;
};

TEST_F(UndoRedoTest, RedoAfterUndoGivesTheBytesOfBeforeTheUndoForEveryRecordKind)
{
    for (const Between& between : Betweens) {
        for (const RecordKind& kind : Kinds) {
            SCOPED_TRACE(std::string(kind.name) + ", then " + between.name);
            SetUp();
            // Steps left from the previous combination would make the check that one undo empties
            // the undo side fail.
            history.Clear();
            const Bytes original = Saved();
            kind.recordedEdit(song, history);
            between.change(song);
            // Taken after the track change, because redo has to return to the edit together with
            // the moved slots, not to the edit alone.
            const Bytes beforeUndo = Saved();
            // Without this an edit that changes nothing would let the comparisons below pass.
            ASSERT_NE(beforeUndo, original);

            ASSERT_TRUE(history.CanUndo());
            EXPECT_FALSE(history.CanRedo());
            history.Undo();
            const Bytes afterUndo = Saved();
            EXPECT_NE(afterUndo, beforeUndo) << "undo changed nothing";
            EXPECT_FALSE(history.CanUndo());
            ASSERT_TRUE(history.CanRedo());

            history.Redo();
            EXPECT_EQ(Saved(), beforeUndo);
            EXPECT_FALSE(history.CanRedo());
            // Redo put the state back on the undo side: undo and redo again.
            ASSERT_TRUE(history.CanUndo());
            // The second round catches a record that is used up or altered by the first restore.
            history.Undo();
            EXPECT_EQ(Saved(), afterUndo);
            history.Redo();
            EXPECT_EQ(Saved(), beforeUndo);
        }
    }
}

TEST_F(UndoRedoTest, RestoresAreToldAsRestoresWithTheScopeTheyChanged)
{
    Kinds[0].recordedEdit(song, history); // track 3
    Kinds[4].recordedEdit(song, history); // track header 6
    // Drops what was told while the edits were recorded, so that only the three restores are
    // counted.
    told.clear();
    restoringWhenTold.clear();
    history.Undo();
    history.Undo();
    history.Redo();
    ASSERT_EQ(told.size(), 3u);
    // Undo goes backwards, so the header of track 6 comes first with code 2, then the events of
    // track 3 with code 4. The redo takes the step undone last, which is track 3 again.
    EXPECT_EQ(told[0].code, 2);
    EXPECT_EQ(told[0].a, 6);
    EXPECT_EQ(told[1].code, 4);
    EXPECT_EQ(told[1].a, 3);
    EXPECT_EQ(told[2].code, 4);
    EXPECT_EQ(told[2].a, 3);
    for (bool restoring : restoringWhenTold)
        EXPECT_TRUE(restoring);
    EXPECT_FALSE(history.Restoring());
}

TEST_F(UndoRedoTest, UndoneStepsAreRedoneNewestUndoneFirst)
{
    // states[i] holds the bytes after i edits, with the untouched song at 0. Undoing edit i must
    // give states[i], and redoing goes up again from states[1].
    std::vector<Bytes> states {Saved()};
    for (int i = 0; i < 4; ++i) {
        // All four edits are on one track, so restoring the snapshots in a wrong order gives
        // different bytes.
        history.ReadyUndo("EVENTLIST", song.Events(2).Clone(), 2, 0);
        AddNote(song, 2, static_cast<uint8_t>(60 + i), 5 + i, 0);
        history.AddUndoBuffer();
        states.push_back(Saved());
    }
    for (int i = 3; i >= 0; --i) {
        history.Undo();
        EXPECT_EQ(Saved(), states[static_cast<size_t>(i)]);
    }
    for (size_t i = 1; i < states.size(); ++i) {
        history.Redo();
        EXPECT_EQ(Saved(), states[i]);
    }
    EXPECT_FALSE(history.CanRedo());
    history.Redo(); // nothing to redo: nothing happens
    EXPECT_EQ(Saved(), states.back());
}

TEST_F(UndoRedoTest, ANewEditOrANewSongEndsWhatCanBeRedone)
{
    struct Case {
        const char* name;
        std::function<void(VDLFile&, UndoHistory&)> afterUndo;
        bool undoLeft;
        bool redoLeft;
    };
    const Case cases[] = {
        {"a committed edit",
            [](VDLFile& s, UndoHistory& h) {
                // Track 7 is not the track of the undone edit: a new commit drops the redo side
                // even when it touches something else.
                h.ReadyUndo("EVENTLIST", s.Events(7).Clone(), 7, 0);
                AddNote(s, 7, 30, 2, 0);
                h.AddUndoBuffer();
            },
            true, false},
        {"an edit without a record", [](VDLFile&, UndoHistory& h) { h.ClearRedo(); }, true, false},
        {"a new song", [](VDLFile&, UndoHistory& h) { h.Clear(); }, false, false},
        // A prepared record that is never committed (a cancelled dialog) changes nothing.
        {"a pending record only",
            [](VDLFile& s, UndoHistory& h) { h.ReadyUndo("Conductor", s.conductor.Clone(), 0, 0); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        history.Clear();
        Kinds[0].recordedEdit(song, history);
        // The same edit twice and one undo leave one step on each side, so both flags are true
        // before the case runs and each loss can be seen.
        Kinds[0].recordedEdit(song, history);
        history.Undo();
        ASSERT_TRUE(history.CanRedo());
        c.afterUndo(song, history);
        EXPECT_EQ(history.CanRedo(), c.redoLeft);
        EXPECT_EQ(history.CanUndo(), c.undoLeft);
    }
}

TEST_F(UndoRedoTest, EachSideKeepsTheNewest128Records)
{
    const Bytes original = Saved();
    for (int i = 0; i < 130; ++i) {
        history.ReadyUndo("EVENTLIST", song.Events(3).Clone(), 3, 0);
        AddNote(song, 3, 60, 2, i);
        history.AddUndoBuffer();
    }
    const Bytes edited = Saved();
    while (history.CanUndo())
        history.Undo();
    // The undo side keeps 128 of the 130 records, and each undo moves one across, so the redo side
    // is exactly full as well.
    EXPECT_EQ(history.RedoDepth(), 128);
    const Bytes oldest = Saved();
    EXPECT_NE(oldest, original); // the first two edits fell out of the history
    int redone = 0;
    while (history.CanRedo()) {
        history.Redo();
        ++redone;
    }
    EXPECT_EQ(redone, 128);
    // The 128 steps start from the song with the first two edits still in it, so redoing them all
    // reaches the state after edit 130.
    EXPECT_EQ(Saved(), edited);
    EXPECT_EQ(history.Depth(), 128);
}

} // namespace
