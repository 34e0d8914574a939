// The track manager driven like a user: its lines and columns, the track menu
// from a right click on a line (insert, delete, open, properties), double
// clicks, the properties command, and which notifications rebuild the list.
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <gtest/gtest.h>

#include "PopupMenuAnswer.h"
#include "TrackWindowFixture.h"
#include "resources/CommandIds.h"
#include "views/TTrackManager.h"

namespace {
// It attaches itself on construction and so records only what is broadcast afterwards. Tests
// create it after their own set-up broadcasts, to keep those out of seen.
struct Told : DataManDispatcher {
    std::vector<std::array<int, 3>> seen;
    Told() { Attach(); }
    void Notify(int code, int a, int b) override { seen.push_back({code, a, b}); }
};

// A new song has 18 tracks, and from track 2 on the channel in the name is one less than the track
// number: track 2 is CH #1, track 11 is CH #10 and track 17 is CH #16.
std::vector<std::string> NewSongNames()
{
    std::vector<std::string> names {"Conductor Track", "System Setup"};
    for (int t = 2; t <= 17; ++t)
        names.push_back(t == 11 ? "CH #10 (Rhythm channel)" : "CH #" + std::to_string(t - 1));
    return names;
}

// The manager refers to host, so host is declared first and destroyed last.
struct TrackManagerTest : ::testing::Test {
    FakeHost host;
    std::unique_ptr<TTrackManager> manager;

    void SetUp() override { Open(); }
    // The window is shown and the events are run so that the lines have a layout; the click
    // helpers take their points from it. The size must leave free space under the last line for
    // EmptyPoint.
    void Open()
    {
        manager = std::make_unique<TTrackManager>(host);
        manager->resize(500, 400);
        manager->show();
        QApplication::processEvents();
    }
    QTreeWidget* List() { return manager->List(); }
    // A line that does not exist gives an empty list, so a comparison fails instead of reading
    // through a null item.
    QStringList Line(int i)
    {
        QStringList texts;
        QTreeWidgetItem* item = List()->topLevelItem(i);
        for (int c = 0; item && c < List()->columnCount(); ++c)
            texts << item->text(c);
        return texts;
    }
    // The point is in viewport coordinates, which is why the clicks are sent to the viewport and
    // not to the tree. The line must exist.
    QPoint LinePoint(int i) { return List()->visualItemRect(List()->topLevelItem(i)).center(); }
    // Below the last line: a right click there selects nothing.
    QPoint EmptyPoint() { return QPoint(20, List()->viewport()->height() - 4); }
    void ClickLine(int i) { QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, LinePoint(i)); }
    // A double click is a click and a second press that the platform reports as double.
    void DoubleClickLine(int i)
    {
        ClickLine(i);
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, LinePoint(i));
    }
    // A right click at point; the menu that pops up is answered with command.
    PopupMenuAnswer RightClick(const QPoint& point, int command)
    {
        // The answer is armed before the click, because the menu opens while the click or the
        // event round after it is handled, and something must already be waiting to choose from
        // it.
        PopupMenuAnswer answer;
        answer.Arm(command);
        QTest::mouseClick(List()->viewport(), Qt::RightButton, {}, point);
        QApplication::processEvents();
        return answer;
    }
    // The names come from the song and not from the list, so an edit and its display are checked
    // separately.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int t = 0; t < host.song.TrackCount(); ++t)
            names.emplace_back(host.song.Track(t).Name());
        return names;
    }
    // The list shows exactly the song's tracks and the end line.
    void ExpectListMatchesSong()
    {
        // The extra line is the end line. This is an ASSERT because the loop below indexes the
        // lines by track number.
        ASSERT_EQ(List()->topLevelItemCount(), host.song.TrackCount() + 1);
        for (int t = 0; t < host.song.TrackCount(); ++t) {
            EXPECT_EQ(Line(t)[0], QString::asprintf("#%02d", t));
            EXPECT_EQ(Line(t)[1].toStdString(), std::string(host.song.Track(t).Name()));
        }
        EXPECT_EQ(Line(host.song.TrackCount()).mid(0, 2), QStringList({"END", "--- end of tracks ---"}));
    }
};
} // namespace

TEST_F(TrackManagerTest, ANewSongListsEveryTrackThenTheEndLineInTheColumnsOfTheTable)
{
    const std::vector<std::pair<QString, int>> columns {
        {"Trk.", 40}, {"Title", 240}, {"Mode", 50}, {"KY+", 30}, {"ST+", 30}, {"CH", 30}};
    ASSERT_EQ(List()->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(List()->headerItem()->text(c), columns[c].first);
        EXPECT_EQ(List()->columnWidth(c), columns[c].second);
    }
    EXPECT_EQ(List()->objectName(), "2");
    EXPECT_EQ(List()->font().pixelSize(), 12);
    EXPECT_EQ(List()->font().family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(List()->geometry(), manager->rect()) << "the list fills the manager";
    EXPECT_EQ(List()->selectionMode(), QAbstractItemView::SingleSelection);

    EXPECT_EQ(Line(0), QStringList({"#00", "Conductor Track", "  0", "  0", "  0", "A01"}));
    EXPECT_EQ(Line(1), QStringList({"#01", "System Setup", "  0", "  0", "  0", "A01"}));
    EXPECT_EQ(Line(2), QStringList({"#02", "CH #1", "  0", "  0", "  0", "A01"}));
    // Track 11 is the only line here with mode 1; the other lines compared show 0.
    EXPECT_EQ(Line(11)[2], "  1") << "the rhythm track's mode number";
    EXPECT_EQ(Line(17), QStringList({"#17", "CH #16", "  0", "  0", "  0", "A16"}));
    EXPECT_EQ(Line(18).mid(0, 2), QStringList({"END", "--- end of tracks ---"}));
    EXPECT_EQ(List()->topLevelItemCount(), 19);
}

// The fields are read as unsigned bytes: -12 shows as 256 - 12 = 244, while -1 is 255 and shows as
// dashes. Port and channel count from 0, so port 3 with channel 9 reads D10.
TEST_F(TrackManagerTest, ModesShiftsAndChannelsAreShownAsTheirBytes)
{
    struct Case {
        const char* name;
        std::function<void(VDLTrack&)> set;
        int column;
        const char* shown;
    };
    const Case cases[] = {
        {"key shift 5", [](VDLTrack& t) { t.keyShift = 5; }, 3, "  5"},
        {"key shift -12 read unsigned", [](VDLTrack& t) { t.keyShift = -12; }, 3, "244"},
        {"key shift 0xFF: none", [](VDLTrack& t) { t.keyShift = -1; }, 3, "---"},
        {"step shift -1: none", [](VDLTrack& t) { t.stepShift = -1; }, 4, "---"},
        {"step shift 100", [](VDLTrack& t) { t.stepShift = 100; }, 4, "100"},
        {"mode 2", [](VDLTrack& t) { t.mode = 2; }, 2, "  2"},
        {"mode 255", [](VDLTrack& t) { t.mode = 255; }, 2, "---"},
        {"port D channel 10", [](VDLTrack& t) { t.port = 3, t.channel = 9; }, 5, "D10"},
        {"no channel", [](VDLTrack& t) { t.channel = 255; }, 5, "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new song, so a field set by an earlier case cannot show in a
        // later one.
        host.song.NewSong();
        c.set(host.song.Track(4));
        // Writing a field of the track tells nobody. The broadcast is what makes the list read the
        // song again.
        Broadcast(Notification::TrackHeader, 4, 0);
        EXPECT_EQ(Line(4)[c.column], c.shown);
    }
}

TEST_F(TrackManagerTest, TrackMenuCommandsOnTheLineUnderTheRightClick)
{
    const std::vector<std::string> fresh = NewSongNames();
    // Each expected list is a changed copy of the fresh names, so the cases do not build on each
    // other.
    auto with = [&](std::function<void(std::vector<std::string>&)> change) {
        std::vector<std::string> names = fresh;
        change(names);
        return names;
    };
    struct Case {
        const char* name;
        int line; // -1: a right click below the lines
        int command;
        std::vector<std::string> names;
        bool toldTrackHeaders;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"insert at #03", 3, Cmd::TrackInsert, with([](auto& n) { n.insert(n.begin() + 3, ""); }), true, {}},
        {"insert on the end line appends", 18, Cmd::TrackInsert, with([](auto& n) { n.push_back(""); }), true, {}},
        {"insert with no line appends", -1, Cmd::TrackInsert, with([](auto& n) { n.push_back(""); }), true, {}},
        {"delete #00", 0, Cmd::Delete, with([](auto& n) { n.erase(n.begin()); }), true, {}},
        {"delete #17", 17, Cmd::Delete, with([](auto& n) { n.pop_back(); }), true, {}},
        {"delete on the end line", 18, Cmd::Delete, fresh, true, {}},
        {"delete with no line", -1, Cmd::Delete, fresh, true, {}},
        {"open #05", 5, Cmd::TrackOpen, fresh, false, {"open 5"}},
        {"open on the end line", 18, Cmd::TrackOpen, fresh, false, {}},
        {"properties of #04", 4, Cmd::Properties, fresh, false, {"properties 4"}},
        {"properties on the end line", 18, Cmd::Properties, fresh, false, {}},
        {"no choice", 4, 0, fresh, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.song.NewSong();
        Broadcast(Notification::Song, 0, 0);
        // With the selection cleared, a line selected afterwards can only come from the right
        // click.
        List()->clearSelection();
        host.calls.clear();
        Told told;
        const PopupMenuAnswer answer = RightClick(c.line < 0 ? EmptyPoint() : LinePoint(c.line), c.command);
        ASSERT_TRUE(answer.shown);
        EXPECT_EQ(manager->SelectedLine(), c.command == Cmd::Delete || c.command == Cmd::TrackInsert ? -1 : c.line)
            << "the clicked line is selected (the rebuilt list selects nothing)";
        EXPECT_EQ(Names(), c.names);
        // The -1 stands where a change to a single track carries its number, such as the 4 in the
        // test above. One such notification is enough; others may be among those seen.
        const bool toldHeaders = std::any_of(told.seen.begin(), told.seen.end(), [](const auto& s) {
            return s == std::array<int, 3> {Notification::TrackHeader, -1, 0};
        });
        EXPECT_EQ(toldHeaders, c.toldTrackHeaders);
        EXPECT_EQ(host.calls, c.calls);
        // This also runs for the commands that change nothing, so a list that lost its lines
        // without a reason would be noticed.
        ExpectListMatchesSong();
    }
}

TEST_F(TrackManagerTest, TheMenuOffersItsItemsAndInsertNeedsATrackOrRefusesAt63Tracks)
{
    const PopupMenuAnswer answer = RightClick(LinePoint(2), 0);
    ASSERT_TRUE(answer.shown);
    std::vector<std::pair<QString, int>> items;
    for (const auto& item : answer.items) {
        items.emplace_back(item.text, item.command);
        // Separators come with command 0 and are left out of the check; every real item must be
        // enabled on a track's line.
        EXPECT_TRUE(item.command == 0 || item.enabled) << item.text.toStdString();
    }
    const std::vector<std::pair<QString, int>> expected {{"開く(&O)", 10106}, {"", 0}, {"削除(&D)", 24325},
        {"新しいトラックを挿入(&I)", 10100}, {"", 0}, {"プロパティ(&R)", 4201}};
    EXPECT_EQ(items, expected);
    // The menu reports its place in screen coordinates, so the point in the viewport is mapped
    // before the two are compared.
    const QPoint pointer = List()->viewport()->mapToGlobal(LinePoint(2));
    EXPECT_LE((answer.at - pointer).manhattanLength(), 2) << "the menu opens at the pointer";

    // 63 tracks: insert does nothing and tells nothing.
    while (host.song.TrackCount() < VDLFile::MaxTrackCount)
        host.song.InsertTrack(host.song.TrackCount());
    Broadcast(Notification::Song, 0, 0);
    const auto before = host.Bytes();
    Told told;
    RightClick(LinePoint(3), Cmd::TrackInsert);
    // The whole song is compared in its file form, so a change in any stored field would show, not
    // only one in the track count.
    EXPECT_EQ(host.Bytes(), before);
    // A refused insert stays silent, unlike a delete on the end line, which still notifies.
    EXPECT_TRUE(told.seen.empty());

    // Every track deleted: only the end line is left, and insert is disabled.
    while (host.song.TrackCount() > 0)
        RightClick(LinePoint(0), Cmd::Delete);
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    EXPECT_EQ(Line(0).mid(0, 2), QStringList({"END", "--- end of tracks ---"}));
    const PopupMenuAnswer last = RightClick(LinePoint(0), Cmd::TrackInsert);
    // The end line accepts an insert while the song has tracks, as the cases above show. With none
    // left the item is disabled, and choosing it leaves the count at 0.
    EXPECT_FALSE(last.Enabled(Cmd::TrackInsert));
    EXPECT_EQ(host.song.TrackCount(), 0);
}

TEST_F(TrackManagerTest, DoubleClickAndThePropertiesCommandOpenTheSelectedTracksProperties)
{
    DoubleClickLine(6);
    // The whole list is compared, so the first click of the double click must not open the
    // properties as well.
    EXPECT_EQ(host.calls, std::vector<std::string> {"properties 6"});
    host.calls.clear();
    DoubleClickLine(18);
    EXPECT_TRUE(host.calls.empty()) << "the end line has no properties";

    ClickLine(9);
    ASSERT_TRUE(manager->HandlesCommand(Cmd::Properties));
    manager->DoCommand(Cmd::Properties);
    EXPECT_EQ(host.calls, std::vector<std::string> {"properties 9"});
    // The keys move the selection and do nothing else.
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(manager->SelectedLine(), 10);
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(TrackManagerTest, OnlyNotificationsOfTheSongAndOfTrackHeadersRebuildTheList)
{
    struct Case {
        int code;
        bool rebuilds;
    };
    const Case cases[] = {{Notification::Song, true}, {Notification::TrackHeader, true},
        {Notification::ConductorList, false}, {Notification::TrackEvents, false}, {Notification::Selection, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        host.song.Track(3).SetName("before");
        // This first broadcast brings the list to a known text. The second name is then set only
        // in the song, so the line shows "after" only if the tested code rebuilds the list.
        Broadcast(Notification::Song, 0, 0);
        host.song.Track(3).SetName("after");
        Broadcast(c.code, 3, 0);
        EXPECT_EQ(Line(3)[1], c.rebuilds ? "after" : "before");
    }
}

// An edit of a track recorded for undo, then a track above it deleted from the
// manager: undo must restore the edited track in its new place, and a deleted
// track's record must not restore into the track that took its slot.
TEST_F(TrackManagerTest, UndoAfterADeleteAboveAnEditRestoresTheEditedTrack)
{
    // The copy is handed to ReadyUndo before the insert, since it has to hold the track as it was.
    // AddUndoBuffer follows the change and closes the step, so each call of edit adds one.
    auto edit = [&](int track) {
        host.history.ReadyUndo("TInputWindowBase", host.song.Events(track).Clone(), track, 0);
        host.song.Events(track).Insert(std::make_unique<Event>(60, 0, 0, 120, 100), Position(2, 0));
        host.song.Events(track).Normalize();
        host.history.AddUndoBuffer();
    };
    edit(5);
    edit(8);
    // This moves the edited tracks 5 and 8 to 4 and 7, and the undo records must follow. A record
    // still pointing at 5 would overwrite the track that used to be 6.
    RightClick(LinePoint(2), Cmd::Delete); // tracks 3.. move up one
    RightClick(LinePoint(7), Cmd::Delete); // the edited track 8, now 7
    // The record of the deleted track has gone, so this reverts the edit of the old track 5, now
    // 4. The deletes add no undo step of their own.
    host.history.Undo();
    EXPECT_FALSE(host.history.CanUndo()) << "the deleted track's record is gone";
    // The expected song gets the same two deletes but no edits. Equal bytes show that track 4 is
    // back to its old content and that no other track was touched.
    VDLFile expected;
    expected.NewSong();
    expected.DeleteTrack(2);
    expected.DeleteTrack(7);
    EXPECT_EQ(host.Bytes(), VDLFileIO::ToBytes(expected));
}
