// The track list's overview driven with the pointer: ranges made on one
// track's row and dragged onto another track (Ctrl copies), presses on the
// end row, ranges on the ruler moved over all tracks as one undo step, and
// the track menu of the margin.
#include <QTest>
#include <array>
#include <gtest/gtest.h>

#include "PopupMenuAnswer.h"
#include "TrackWindowFixture.h"
#include "model/EditState.h"
#include "resources/CommandIds.h"
#include "views/TAllTrackWindow.h"
#include "views/TLocationAllHeader.h"

namespace {
// Drives a real track window over a fake song by synthesised mouse input, then judges the outcome
// by event positions, raw song bytes, the undo history and the notifications sent. The fixture
// builds the song and window, turns measures and rows into client points, and sends press, move
// and release as one drag. Most gestures come in pairs: the first drag makes a range and a second
// one starting inside it grabs that range. A recorder that listens from its construction shows
// which notifications a gesture caused, and comparing bytes shows that an undo or a refused
// gesture left the song as it was.
struct Told : DataManDispatcher {
    std::vector<std::array<int, 3>> seen;
    // Recording starts where the object is declared, so tests declare it after the gestures whose
    // notifications they don't want to count.
    Told() { Attach(); }
    void Notify(int code, int a, int b) override { seen.push_back({code, a, b}); }
    bool Saw(int code, int a, int b) const
    {
        return std::find(seen.begin(), seen.end(), std::array<int, 3> {code, a, b}) != seen.end();
    }
};

// Times of a track's events (the EVENT_END left out) as "kind@measure:tick".
std::vector<std::string> Events(FakeHost& host, int track)
{
    std::vector<std::string> found;
    const EventList& events = host.song.Events(track);
    for (int i = 0; i < events.Count(); ++i) {
        const Event* e = events.At(i);
        // The end marker is skipped so that the expected lists name only the events placed by the
        // tests.
        if (e->kind == EVENT_END)
            continue;
        const Position p = host.song.conductor.TicksToPosition(e->time);
        // For a note the kind is its pitch, so Note(62, 2 * Measure + 480) reads "62@2:480".
        // Measures count from 0.
        found.push_back(std::to_string(e->kind) + "@" + std::to_string(p.measure) + ":" + std::to_string(p.tick));
    }
    return found;
}

constexpr uint32_t Measure = 1920; // 4/4 at 480

struct AllTrackPointerTest : ::testing::Test {
    FakeHost host;
    std::unique_ptr<TTrackWindow> window;

    // One test calls this again for each of its cases, so it must rebuild everything the cases
    // change: the events of tracks 3, 5 and 8, and the window.
    void SetUp() override
    {
        // Tracks 3 and 5 with notes from measure 2 on; the others keep their setup events.
        host.SetEvents(
            3, {Note(60, 2 * Measure), Note(62, 2 * Measure + 480), Note(64, 3 * Measure + 240)}, 4 * Measure);
        host.SetEvents(5, {Note(70, 1 * Measure)}, 2 * Measure);
        host.SetEvents(8, {Note(40, 2 * Measure + 960)}, 3 * Measure);
        window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::List);
        window->resize(1000, 700);
        window->show();
        // Track 0 is the starting point that the menu test relies on when it checks that a right
        // click leaves the window's track alone.
        window->ShowTrack(0);
        QApplication::processEvents();
    }
    // The cast holds only because the window is created in List mode; another mode has another
    // main pane.
    TAllTrackWindow* Pane() { return static_cast<TAllTrackWindow*>(window->MainPane()); }
    // The client point of measure m (tick) on row.
    QPoint At(int measure, int row, int tick = 0)
    {
        // The vertical position counts rows, so it is subtracted before scaling by the row height.
        // The extra 12 pixels put the point halfway down a row of 24.
        TAllTrackWindow* pane = Pane();
        const int x = pane->PositionToX(Position(uint16_t(measure), tick));
        return QPoint(
            pane->marginWidth + x, pane->headerOffset + (row - pane->VerticalPosition()) * pane->rowHeight + 12);
    }
    QPoint Margin(int row)
    {
        TAllTrackWindow* pane = Pane();
        return QPoint(20, pane->headerOffset + (row - pane->VerticalPosition()) * pane->rowHeight + 6);
    }
    // The modifiers go with the release only, so a Ctrl drag here tests that copying or moving is
    // decided when the button comes up. The stop at the midpoint gives the pane a real movement
    // before the final point.
    void Drag(QWidget* target, QPoint from, QPoint to, Qt::KeyboardModifiers atRelease = {})
    {
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        QTest::mouseMove(target, (from + to) / 2);
        QTest::mouseMove(target, to);
        QTest::mouseRelease(target, Qt::LeftButton, atRelease, to);
        QApplication::processEvents();
    }
    // A range from measure a to b on row. The list's grid is a whole measure:
    // the press snaps to the nearest measure start, the drag to the end of the
    // pointer's measure.
    void MakeRange(int a, int b, int row) { Drag(Pane(), At(a, row, 10), At(b - 1, row, 1800)); }
};
} // namespace

TEST_F(AllTrackPointerTest, APressOnATrackRowBindsItAndARangeThereSelectsThatTracksEvents)
{
    MakeRange(2, 3, 3);
    EXPECT_EQ(window->Track(), 3) << "the press shows the track of its row";
    EXPECT_EQ(Pane()->track, 3);
    // A reference to the live selection, read after the drag: pressing at 2:10 and releasing at
    // 2:1800 must give exactly 2:0 to 3:0.
    const EditSelection& selection = host.edit.Selection();
    ASSERT_TRUE(selection.IsActiveOnTrack(3));
    EXPECT_EQ(selection.from, Position(2, 0));
    EXPECT_EQ(selection.to, Position(3, 0));
    EXPECT_TRUE(Pane()->selectionLive);
    EXPECT_EQ(Pane()->firstRow, 3);
    EXPECT_EQ(Pane()->lastRow, 3) << "keep rows: the range stays on its row";
}

TEST_F(AllTrackPointerTest, ARangeDraggedOntoAnotherRowMovesOrWithCtrlCopiesItToThatTrack)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> three, five;
    };
    // The range 2:0 to 3:0 holds notes 60 and 62 but not 64 at 3:240, which therefore stays on
    // track 3 in both cases. The grab goes from 2:240 to 4:240, two measures later, so 60 lands on
    // 4:0 and 62 on 4:480, beside the 70 already on track 5.
    const Case cases[] = {
        {"move", {}, {"64@3:240"}, {"70@1:0", "60@4:0", "62@4:480"}},
        {"copy with Ctrl", Qt::ControlModifier, {"60@2:0", "62@2:480", "64@3:240"}, {"70@1:0", "60@4:0", "62@4:480"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto before = host.Bytes();
        MakeRange(2, 3, 3);
        Told told;
        Drag(Pane(), At(2, 3, 240), At(4, 5, 240), c.modifiers);
        EXPECT_EQ(Events(host, 3), c.three);
        EXPECT_EQ(Events(host, 5), c.five);
        EXPECT_TRUE(told.Saw(Notification::Song, 0, 0));
        EXPECT_FALSE(host.edit.Selection().active) << "the grab ends with the selection cleared";
        // One whole-song step undoes it.
        ASSERT_TRUE(host.history.CanUndo());
        // The name shows that the record came from the overview, which saves the whole song. That
        // is why a single undo restores both the source and the target track.
        EXPECT_EQ(host.history.Slot(0)->name, "AllTrack");
        host.history.Undo();
        EXPECT_EQ(host.Bytes(), before);
        EXPECT_FALSE(host.history.CanUndo());
    }
}

TEST_F(AllTrackPointerTest, NothingMovesFromOrOntoTheEndRowOrWithTheMaskOfAnotherTrack)
{
    const int end = Pane()->EndRow();
    const auto before = host.Bytes();
    MakeRange(2, 3, 3);
    Drag(Pane(), At(2, 3, 240), At(4, end, 240));
    EXPECT_EQ(host.Bytes(), before) << "dropped on the end row";
    EXPECT_FALSE(host.history.CanUndo());

    // Another view selected on track 8: the overlay on row 3 is stale, and the
    // selection's mask belongs to track 8, so dragging row 3 moves nothing.
    MakeRange(2, 3, 3);
    // Changes the shared selection directly and then broadcasts it, as another view would, while
    // the pane still shows its own range on row 3.
    host.edit.SelectRange(8, Position(2, 0), Position(3, 0));
    Broadcast(Notification::Selection, 8, 0);
    ASSERT_TRUE(Pane()->selectionLive) << "the pane does not follow other views' selections";
    Drag(Pane(), At(2, 3, 240), At(4, 5, 240));
    EXPECT_EQ(host.Bytes(), before);
    EXPECT_FALSE(host.history.CanUndo());
}

TEST_F(AllTrackPointerTest, APressOnTheEndRowStartsNothingAndItsDragDoesNothing)
{
    MakeRange(2, 3, 3);
    // A copy, not a reference, because it is compared with the live selection after the drags.
    const EditSelection selection = host.edit.Selection();
    const int end = Pane()->EndRow();
    Told told;
    Drag(Pane(), At(1, end, 10), At(5, end, 10));
    // The second drag starts in the margin instead of the content, since a press there must not
    // bind the end row either.
    Drag(Pane(), Margin(end), At(5, end, 10));
    EXPECT_EQ(window->Track(), 3);
    EXPECT_TRUE(host.edit.Selection().IsActiveOnTrack(3));
    EXPECT_EQ(host.edit.Selection().from, selection.from);
    EXPECT_EQ(host.edit.Selection().to, selection.to);
    EXPECT_TRUE(told.seen.empty());
    EXPECT_FALSE(host.history.CanUndo());
}

TEST_F(AllTrackPointerTest, ARulerRangeMovesEveryTrackAsOneUndoStep)
{
    const auto saved = host.Bytes();
    auto* ruler = Pane()->Header();
    // The default tick of 10 lies just inside a measure, so a press there starts a range at that
    // measure, or grabs a range that already covers it.
    auto onRuler = [&](int measure, int tick = 10) {
        return QPoint(Pane()->marginWidth + Pane()->PositionToX(Position(uint16_t(measure), tick)), 18);
    };
    Drag(ruler, onRuler(2), onRuler(2, 1800));
    ASSERT_TRUE(host.edit.Selection().IsAllTracks());
    EXPECT_EQ(host.edit.Selection().from, Position(2, 0));
    EXPECT_EQ(host.edit.Selection().to, Position(3, 0));
    // Grabbed in measure 2 and dropped in measure 5, everything in the range moves three measures:
    // 60 goes to 5:0 on track 3 and 40 to 5:960 on track 8. Note 64 at 3:240 is outside the range
    // and now comes first, as the list is in time order.
    Drag(ruler, onRuler(2), onRuler(5));
    EXPECT_EQ(Events(host, 3), (std::vector<std::string> {"64@3:240", "60@5:0", "62@5:480"}));
    EXPECT_EQ(Events(host, 8), (std::vector<std::string> {"40@5:960"}));
    // Track 5 has nothing in measure 2, so it must come through unchanged.
    EXPECT_EQ(Events(host, 5), (std::vector<std::string> {"70@1:0"}));
    // Tracks 3 and 8 both changed, yet there is one record, so one undo must bring back both.
    EXPECT_EQ(host.history.Depth(), 1);
    host.history.Undo();
    EXPECT_EQ(host.Bytes(), saved);

    // With Ctrl the range of every track is copied.
    Drag(ruler, onRuler(2), onRuler(2, 1800));
    Drag(ruler, onRuler(2), onRuler(5), Qt::ControlModifier);
    EXPECT_EQ(Events(host, 3), (std::vector<std::string> {"60@2:0", "62@2:480", "64@3:240", "60@5:0", "62@5:480"}));
    EXPECT_EQ(Events(host, 8), (std::vector<std::string> {"40@2:960", "40@5:960"}));

    // In erase mode a drag on the ruler deletes that range of every track.
    host.history.Undo();
    // The erase step needs the original song; if the undo of the copy failed, the results below
    // would mean nothing.
    ASSERT_EQ(host.Bytes(), saved);
    window->DoCommand(Cmd::TrackEraseMode);
    Drag(ruler, onRuler(2), onRuler(2, 1800));
    EXPECT_EQ(Events(host, 3), (std::vector<std::string> {"64@3:240"}));
    // The note at 2:960 was the track's only one, so the list is empty after the erase.
    EXPECT_EQ(Events(host, 8), (std::vector<std::string> {}));
    EXPECT_EQ(Events(host, 5), (std::vector<std::string> {"70@1:0"}));
    EXPECT_FALSE(host.edit.Selection().active);
    host.history.Undo();
    EXPECT_EQ(host.Bytes(), saved);
}

TEST_F(AllTrackPointerTest, TheMarginsTrackMenuGraysWhatTheRowCannotDo)
{
    struct Case {
        const char* name;
        int row;                     // -1: the end row
        std::array<bool, 4> offered; // open, delete, insert, properties
    };
    const Case cases[] = {
        {"row 0", 0, {true, false, true, true}},
        {"row 4", 4, {true, true, true, true}},
        {"the end row", -1, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = c.row < 0 ? Pane()->EndRow() : c.row;
        PopupMenuAnswer answer;
        // Armed before the press, because the press alone is enough to bring up the menu, as the
        // tests that send no release show.
        answer.Arm(0);
        QTest::mousePress(Pane(), Qt::RightButton, {}, Margin(row));
        QTest::mouseRelease(Pane(), Qt::RightButton, {}, Margin(row));
        QApplication::processEvents();
        ASSERT_TRUE(answer.shown);
        // The order must match the one given for Case::offered, since the arrays are compared
        // position by position.
        const std::array<bool, 4> offered {answer.Enabled(Cmd::TrackOpen), answer.Enabled(Cmd::Delete),
            answer.Enabled(Cmd::TrackInsert), answer.Enabled(Cmd::Properties)};
        EXPECT_EQ(offered, c.offered);
        EXPECT_LE((answer.at - Pane()->mapToGlobal(Margin(row))).manhattanLength(), 2)
            << "the menu opens at the pointer";
        // The end row stands for no track, so the highlight is checked on real rows only.
        if (c.row >= 0) {
            EXPECT_EQ(Pane()->track, row) << "the row is highlighted";
            EXPECT_EQ(window->Track(), 0) << "the window keeps its track";
        }
    }
}

TEST_F(AllTrackPointerTest, TheTrackMenuOpensInsertsDeletesAndShowsProperties)
{
    // Opens the menu on a row, answers it with the command and returns whether a menu appeared, so
    // a missing menu fails at the call and not in a later check.
    auto choose = [&](int row, int command) {
        PopupMenuAnswer answer;
        answer.Arm(command);
        QTest::mousePress(Pane(), Qt::RightButton, {}, Margin(row));
        QTest::mouseRelease(Pane(), Qt::RightButton, {}, Margin(row));
        QApplication::processEvents();
        return answer.shown;
    };
    Told told;
    ASSERT_TRUE(choose(Pane()->EndRow(), Cmd::TrackInsert));
    EXPECT_EQ(host.song.TrackCount(), 19);
    EXPECT_EQ(std::string(host.song.Track(18).Name()), "") << "an empty track is appended";
    // One row for each of the 19 tracks plus the end row.
    EXPECT_EQ(Pane()->rowCount, 20);
    EXPECT_TRUE(told.Saw(Notification::TrackHeader, -1, 0));

    // Inserting on a track's row puts the new track in its place and pushes the old one down: "CH
    // #2" goes from 3 to 4, and the delete below brings it back to 3.
    ASSERT_TRUE(choose(3, Cmd::TrackInsert));
    EXPECT_EQ(std::string(host.song.Track(3).Name()), "");
    EXPECT_EQ(std::string(host.song.Track(4).Name()), "CH #2");

    ASSERT_TRUE(choose(3, Cmd::Delete));
    EXPECT_EQ(std::string(host.song.Track(3).Name()), "CH #2");
    ASSERT_TRUE(choose(0, Cmd::Delete));
    EXPECT_EQ(std::string(host.song.Track(0).Name()), "Conductor Track") << "row 0 is not deleted here";

    // Cleared so that the list compared below holds only the two requests made next.
    host.calls.clear();
    ASSERT_TRUE(choose(6, Cmd::TrackOpen));
    ASSERT_TRUE(choose(7, Cmd::Properties));
    EXPECT_EQ(host.calls, (std::vector<std::string> {"open 6", "properties 7"}));

    // 63 tracks: insert is refused and nothing is told.
    while (host.song.TrackCount() < VDLFile::MaxTrackCount)
        host.song.InsertTrack(1);
    // The tracks were added directly to the song, so the pane has to be told. The recorder is
    // emptied afterwards, or this broadcast would count against the refused insert.
    Broadcast(Notification::Song, 0, 0);
    const auto full = host.Bytes();
    told.seen.clear();
    ASSERT_TRUE(choose(2, Cmd::TrackInsert));
    EXPECT_EQ(host.Bytes(), full);
    EXPECT_TRUE(told.seen.empty());
}

// An edit of track 8 made in the overview, then track 2 deleted from its
// menu: undo restores track 8, now track 7.
TEST_F(AllTrackPointerTest, UndoAfterAnEditAndADeleteAboveItRestoresTheRightTrack)
{
    // The clone must be taken before the insertion, as it is the state that undo puts back.
    // AddUndoBuffer completes the record once the edit is done.
    host.history.ReadyUndo("TInputWindowBase", host.song.Events(8).Clone(), 8, 0);
    const std::vector<std::string> before = Events(host, 8);
    host.song.Events(8).Insert(std::make_unique<Event>(99, 0, 0, 10, 100), Position(2, 0));
    host.song.Events(8).Normalize();
    host.history.AddUndoBuffer();
    PopupMenuAnswer answer;
    answer.Arm(Cmd::Delete);
    QTest::mousePress(Pane(), Qt::RightButton, {}, Margin(2));
    QApplication::processEvents();
    // Deleting track 2 moves each later track down by one: the edited track 8 is now 7, and the
    // former track 9 is 8.
    ASSERT_EQ(host.song.TrackCount(), 17);
    const std::vector<std::string> nine = Events(host, 8); // the former track 9
    // This takes back the inserted event, not the deletion. A record still aimed at index 8 would
    // overwrite the former track 9, which the last check would catch.
    host.history.Undo();
    EXPECT_EQ(Events(host, 7), before);
    EXPECT_EQ(Events(host, 8), nine);
}

TEST_F(AllTrackPointerTest, WithNoTracksOnlyTheEndRowIsLeftAndItStillInserts)
{
    while (host.song.TrackCount() > 0)
        host.song.DeleteTrack(0);
    Broadcast(Notification::Song, 0, 0);
    ASSERT_EQ(Pane()->rowCount, 1);
    // With no tracks, row 0 is the end row, so this drag must not select anything.
    Drag(Pane(), At(1, 0, 10), At(3, 0, 10));
    EXPECT_FALSE(host.edit.Selection().active);
    PopupMenuAnswer answer;
    answer.Arm(Cmd::TrackInsert);
    QTest::mousePress(Pane(), Qt::RightButton, {}, Margin(0));
    QApplication::processEvents();
    EXPECT_EQ(host.song.TrackCount(), 1);
    EXPECT_EQ(Pane()->rowCount, 2);
}
