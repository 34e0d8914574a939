// The track window driven like a user: children and tool bar, track
// switching, the shared left edge and zoom, following the cursor and the play
// position, markers, keys, and every edit command followed by undo.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

#include "TrackWindowFixture.h"
#include "model/EditCommands.h"
#include "resources/CommandIds.h"
#include "model/NoteLengthTable.h"
#include "views/ElidedPushButton.h"
#include "views/TInputWindowBase.h"
#include "views/TLocationHeader.h"

namespace {
// Records the codes of every broadcast while it exists.
struct Listener : DataManDispatcher {
    // Code and both arguments, in order of arrival.
    std::vector<std::array<int, 3>> seen;
    // Recording starts with construction, so a test creates the listener after its setup to keep
    // the setup's broadcasts out.
    Listener() { Attach(); }
    void Notify(int code, int a, int b) override { seen.push_back({code, a, b}); }
    // Looks at the code only; the arguments and the number of repeats do not matter.
    bool Saw(int code) const
    {
        for (const auto& s : seen)
            if (s[0] == code)
                return true;
        return false;
    }
};

// The window works on a reference to the host, so host is declared first and destroyed last. Each
// test gets a new fixture and with it a new song.
struct TrackWindowFixture : ::testing::Test {
    FakeHost host;
    std::unique_ptr<TTrackWindow> window;

    // May be called again to replace the window; the new one is built before the old one is
    // destroyed, so for a moment both exist on the same host. The size of 1000 by 500 is what the
    // geometry test counts with. Track 0 is the conductor, 1 the first track after it.
    void Open(TTrackWindow::Mode mode = TTrackWindow::Mode::Editing, int track = 1)
    {
        window = std::make_unique<TTrackWindow>(host, mode);
        window->resize(1000, 500);
        window->show();
        window->ShowTrack(track);
    }
    // Width that leaves the main pane exactly `content` pixels of content with the event list hidden.
    void SetContentWidth(int content)
    {
        // The command toggles, so it is sent only while the list is shown; otherwise it would open
        // the list. The action is tested first because it can be missing from the tool bar.
        if (window->ToolAction(Cmd::TrackEventList) && window->ToolAction(Cmd::TrackEventList)->isChecked())
            window->DoCommand(Cmd::TrackEventList);
        const int bar = window->MainPane()->VerticalBar()->sizeHint().width();
        // Adds back what the pane spends on its left margin and its scroll bar. The events are
        // then processed so that the new layout is in place when the caller measures it.
        window->resize(content + window->MainPane()->marginWidth + bar, 500);
        QApplication::processEvents();
    }
    // Returns the state the window writes into the enabler; the command itself is not sent.
    bool Enabled(int command)
    {
        CommandEnabler enabler;
        enabler.id = command;
        window->EnableCommand(command, enabler);
        return enabler.enabled;
    }
    static QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    // Writes to the conductor without a broadcast. A window that is already open learns of the
    // entry only when the test sends ConductorList.
    void AddEntry(int measure, int numerator, int denominator, const char* key, const char* mark = "")
    {
        TimeSignature entry;
        entry.measure = static_cast<uint16_t>(measure);
        entry.numerator = static_cast<uint8_t>(numerator);
        entry.denominator = static_cast<uint8_t>(denominator);
        // Finds the key number by its displayed name among the 32 keys; a name that matches none
        // leaves the entry's default key.
        for (uint32_t k = 0; k < 32; ++k)
            if (std::string(KeyName(k)) == key)
                entry.key = static_cast<uint8_t>(k);
        entry.SetMark(mark);
        host.song.conductor.Set(entry);
    }
};
} // namespace

TEST_F(TrackWindowFixture, ANewSongShowsTrackOneAndEveryTrackInTheSelector)
{
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Track #1 [System Setup]"));
    const QStringList items = Items(window->TrackSelector());
    // The loop below reads one item for each track, so a wrong count has to stop the test here.
    ASSERT_EQ(items.size(), host.song.TrackCount());
    EXPECT_EQ(items[0], QStringLiteral("Conductor Track"));
    for (int i = 1; i < items.size(); ++i) {
        const QString name = QString::fromStdString(std::string(host.song.Track(i).Name()));
        EXPECT_EQ(items[i], QStringLiteral("#%1: %2").arg(i).arg(name));
    }
    EXPECT_EQ(window->TrackSelector()->currentIndex(), 1);
    EXPECT_EQ(window->MainPane()->track, 1);
    EXPECT_EQ(window->ControlPane()->track, 1);
    // Showing a track also makes it the thru track. Only the last call is checked, whatever was
    // logged before it.
    EXPECT_EQ(host.calls.back(), "thru 1");
    // Choosing a line in the selector shows that track.
    window->TrackSelector()->setCurrentIndex(3);
    // A combo box emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it by hand.
    Q_EMIT window->TrackSelector()->activated(3);
    EXPECT_EQ(window->Track(), 3);
    EXPECT_EQ(window->windowTitle(),
        QStringLiteral("Track #3 [%1]").arg(QString::fromStdString(std::string(host.song.Track(3).Name()))));
}

TEST_F(TrackWindowFixture, ChildrenGridAndToolBarOfBothModes)
{
    struct Case {
        TTrackWindow::Mode mode;
        int gridStart;
        // Command ids from left to right; two zeros in a row are two separators side by side.
        std::vector<int> tools; // 0 = separator
    };
    const Case cases[] = {
        {TTrackWindow::Mode::Editing, NoteLengthTable::Sixteenth,
            {10007, 10005, 0, 10004, 10300, 0, 10008, 10009, 10014, 0, 5004, 5200, 10220, 0, 10015, 0, 0, 10001, 10002,
                10003, 0, 10030, 10031, 0, 10040, 10041, 10042, 10044, 0, 10200, 10201, 0, 10221}},
        {TTrackWindow::Mode::List, 0,
            {10007, 10005, 0, 10008, 10009, 10014, 0, 5004, 5200, 10220, 0, 10015, 0, 0, 10001, 10003, 0, 10030, 0, 0,
                10200, 10201, 0, 10221}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == TTrackWindow::Mode::Editing ? "editing" : "list");
        // The editing window opens on track 1 and the list window on the conductor track.
        Open(c.mode, c.mode == TTrackWindow::Mode::Editing ? 1 : 0);
        std::vector<int> tools;
        // A separator carries no command, so it is written as 0 to match the table.
        for (QAction* action : window->ToolBar()->actions())
            tools.push_back(action->isSeparator() ? 0 : action->data().toInt());
        EXPECT_EQ(tools, c.tools);
        EXPECT_EQ(window->GridSelector()->currentIndex(), c.gridStart);
        EXPECT_EQ(window->GoButton()->text(), QStringLiteral("Go!"));
        EXPECT_EQ(window->PlayButton()->text(), QStringLiteral("Play!"));
        // The event list and the control pane exist only in editing mode. List mode has a header
        // of two rows instead and starts in range mode.
        EXPECT_EQ(window->EventListPane() != nullptr, c.mode == TTrackWindow::Mode::Editing);
        EXPECT_EQ(window->ControlPane() != nullptr, c.mode == TTrackWindow::Mode::Editing);
        EXPECT_EQ(window->MainPane()->Header()->TwoRows(), c.mode == TTrackWindow::Mode::List);
        EXPECT_EQ(window->ToolAction(Cmd::TrackRangeMode)->isChecked(), c.mode == TTrackWindow::Mode::List);
    }
    // This is still the window of the last case, in list mode. No translation is installed, and
    // the expected texts are the Japanese ones.
    EXPECT_EQ(window->ToolAction(Cmd::TrackRangeMode)->toolTip(), QStringLiteral("編集:範囲指定モード"));
    EXPECT_EQ(window->ToolAction(Cmd::TrackRangeMode)->statusTip(),
        QStringLiteral("カットアンドペーストのために範囲指定モードに入ります"));
    // The grid list is the note-length table, full-width 4 included.
    const QStringList grid = Items(window->GridSelector());
    ASSERT_EQ(grid.size(), 16);
    EXPECT_EQ(grid[0], QStringLiteral("L1 全音符"));
    EXPECT_EQ(grid[5], QStringLiteral("L4 ４分音符"));
    EXPECT_EQ(grid[15], QStringLiteral("L48 3連32分音符"));
}

TEST_F(TrackWindowFixture, GridStepFollowsTheSelectorAndBothSwitches)
{
    Open();
    // The first argument is the number of ticks per quarter: a sixteenth is 480 / 4 = 120. A
    // switched-off grid gives -1.
    EXPECT_EQ(window->GridStep(480, PaneOwner::PlacementGrid), 120); // L16 at 480
    EXPECT_EQ(window->GridStep(480, PaneOwner::LengthGrid), -1);     // length grid starts off
    window->GridSelector()->setCurrentIndex(12);                     // L32. = 9 at 48
    // The table length is scaled to the time base: 9 ticks at 48 become 9 * 96 / 48 = 18 here, and
    // 90 at 480 below.
    EXPECT_EQ(window->GridStep(96, PaneOwner::PlacementGrid), 18);
    // Each command flips its own switch, so after both the placement grid is off and the length
    // grid is on.
    window->DoCommand(Cmd::TrackGrid);
    window->DoCommand(Cmd::TrackLengthGrid);
    EXPECT_EQ(window->GridStep(480, PaneOwner::PlacementGrid), -1);
    EXPECT_EQ(window->GridStep(480, PaneOwner::LengthGrid), 90);
    EXPECT_FALSE(window->ToolAction(Cmd::TrackGrid)->isChecked());
    EXPECT_TRUE(window->ToolAction(Cmd::TrackLengthGrid)->isChecked());
}

TEST_F(TrackWindowFixture, ZoomStepsDoubleAndHalveWithinTheirLimits)
{
    Open();
    struct Case {
        int start;
        int command;
        // The zoom after each press; the repeated last value shows that another press at the limit
        // changes nothing.
        std::vector<int> sequence;
    };
    // Zooming in doubles only below 96, so 48 stops at 96 while 64 still goes to 128. Zooming out
    // is an integer division, so 3 becomes 1, and 1 is the lowest value.
    const Case cases[] = {
        {48, Cmd::ZoomIn, {96, 96}},
        {48, Cmd::ZoomOut, {24, 12, 6, 3, 1, 1}},
        {64, Cmd::ZoomIn, {128, 128}},
    };
    for (const Case& c : cases) {
        window->SetZoom(c.start);
        std::vector<int> seen;
        for (size_t i = 0; i < c.sequence.size(); ++i) {
            window->DoCommand(c.command);
            seen.push_back(window->Zoom());
        }
        EXPECT_EQ(seen, c.sequence);
        // Both panes and the header must have the same zoom as the window, or notes, controls and
        // measure lines would no longer stand above each other.
        EXPECT_EQ(window->MainPane()->zoom, window->Zoom());
        EXPECT_EQ(window->MainPane()->Header()->zoom, window->Zoom());
        EXPECT_EQ(window->ControlPane()->zoom, window->Zoom());
    }
    // These commands set a fixed zoom whatever the current one is; the first starts from the 128
    // left by the last case.
    for (const auto& [command, zoom] : {std::pair {Cmd::Zoom24, 24}, {Cmd::Zoom12, 12}, {Cmd::Zoom6, 6}}) {
        window->DoCommand(command);
        EXPECT_EQ(window->Zoom(), zoom);
    }
}

// 48 px per quarter at 480 ticks: x pixels right of 0:0 are x * 10 ticks.
TEST_F(TrackWindowFixture, FollowingTurnsThePageBeyondEightyFivePercent)
{
    Open();
    SetContentWidth(400);
    // The limits in the table are valid for this width only: 85 percent of 400 is 340 pixels, or
    // 3400 ticks.
    ASSERT_EQ(window->MainPane()->contentWidth, 400);
    struct Case {
        int code;
        int64_t time;
        Position leftEdge; // after the notification, starting from 0:0
    };
    // Tick 3410 lies in measure 1, which runs from 1920 to 3839, so the view turns to 1:0. Tick
    // 4010 is 401 pixels from the left and lies in measure 2, which starts at 3840.
    const Case cases[] = {
        {Notification::FollowPlay, 3400, {0, 0}},      // 340 px: still in view
        {Notification::FollowPlay, 3410, {1, 0}},      // 341 px: the measure comes to the left edge
        {Notification::CurrentPosition, 4000, {0, 0}}, // the cursor uses the whole width
        {Notification::CurrentPosition, 4010, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " at " << c.time);
        // Back to the start each time, since the page turned by one case would change the distance
        // measured in the next.
        window->ScrollAll(Position(0, 0), true);
        // The broadcast carries measure and tick: 3400 becomes 1:1480.
        const Position at = host.song.conductor.TicksToPosition(c.time);
        Broadcast(c.code, at.measure, at.tick);
        EXPECT_EQ(window->LeftEdge(), c.leftEdge);
        EXPECT_EQ(window->MainPane()->leftEdge, c.leftEdge);
        EXPECT_EQ(window->ControlPane()->leftEdge, c.leftEdge);
        // The cursor moves in every case, also when the page stays.
        EXPECT_EQ(window->MainPane()->cursor, at);
    }
    // With following off the play position moves nothing.
    window->DoCommand(Cmd::FollowPlayback);
    window->ScrollAll(Position(0, 0), true);
    // Measure 5 is tick 9600 and 960 pixels away, far outside the view, so with following on the
    // page would turn.
    Broadcast(Notification::FollowPlay, 5, 0);
    EXPECT_EQ(window->LeftEdge(), Position(0, 0));
}

TEST_F(TrackWindowFixture, MarkersFillButtonsAndSelector)
{
    // Removes the entries of the new song, so that the counts below are exact.
    host.song.conductor.Clear();
    // The entries stand at measures 0, 2, 4 up to 38, and only the second has a mark.
    for (int i = 0; i < 20; ++i)
        AddEntry(i * 2, 4, 4, "C major", i == 1 ? "Verse one" : "");
    Open();
    // The selector lists all 20 entries, while the buttons stop at 16.
    EXPECT_EQ(window->MarkerSelector()->count(), 20);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(window->MarkerButton(i)->isHidden()) << i;
    EXPECT_EQ(window->MarkerButton(1)->text(), QStringLiteral("Verse one"));
    // An entry without a mark shows its measure on the button; the third entry is at measure 4.
    EXPECT_EQ(window->MarkerButton(2)->text(), QStringLiteral("M4"));
    EXPECT_EQ(window->MarkerSelector()->itemText(1), QStringLiteral("Verse one"));
    // A mark wider than its 32-pixel button is shortened and shown whole in the tooltip.
    auto* verse = qobject_cast<ElidedPushButton*>(window->MarkerButton(1));
    auto* numbered = qobject_cast<ElidedPushButton*>(window->MarkerButton(2));
    ASSERT_TRUE(verse && numbered);
    EXPECT_TRUE(verse->Elided());
    EXPECT_TRUE(verse->ShownText().startsWith(QStringLiteral("V")));
    EXPECT_LT(verse->fontMetrics().horizontalAdvance(verse->ShownText()), 32);
    EXPECT_FALSE(numbered->Elided());
    for (ElidedPushButton* button : {verse, numbered}) {
        // The help event is sent directly, so the test does not wait for the hover delay. It is
        // accepted only by the button whose text is shortened.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(button, &help);
        EXPECT_EQ(help.isAccepted(), button == verse); // a tooltip is shown
    }
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Verse one"));
    QToolTip::hideText();

    host.song.conductor.Clear();
    AddEntry(0, 4, 4, "C major");
    AddEntry(4, 4, 4, "C major", "Intro");
    AddEntry(12, 3, 4, "G major");
    // The entries above were changed behind the window's back; this broadcast makes it read the
    // conductor again.
    Broadcast(Notification::ConductorList, -1, 0);
    EXPECT_EQ(window->MarkerSelector()->count(), 3);
    EXPECT_EQ(window->MarkerButton(2)->text(), QStringLiteral("M12"));
    // Without a mark the selector shows time signature and key, where the button shows the
    // measure.
    EXPECT_EQ(window->MarkerSelector()->itemText(2), QStringLiteral("3/4 G major"));
    // Three entries need three buttons; those left over from the first list must disappear.
    for (int i = 3; i < 16; ++i)
        EXPECT_TRUE(window->MarkerButton(i)->isHidden()) << i;

    // A marker button: play position and view go to its measure.
    host.calls.clear();
    QTest::mouseClick(window->MarkerButton(2), Qt::LeftButton);
    EXPECT_EQ(window->MarkerSelector()->currentIndex(), 2);
    EXPECT_EQ(host.calls, (std::vector<std::string> {"play at 12:0"}));
    EXPECT_EQ(window->LeftEdge(), Position(12, 0));
    host.calls.clear();
    // Changing the index only chooses the entry. Nothing may reach the host before a button is
    // clicked, as the exact call lists below show.
    window->MarkerSelector()->setCurrentIndex(1);
    QTest::mouseClick(window->PlayButton(), Qt::LeftButton);
    // Play! does what Go! does and then resumes; the position has to be set first, or playback
    // would start at the old place.
    EXPECT_EQ(host.calls, (std::vector<std::string> {"play at 4:0", "resume"}));
    host.calls.clear();
    QTest::mouseClick(window->GoButton(), Qt::LeftButton);
    EXPECT_EQ(host.calls, (std::vector<std::string> {"play at 4:0"}));
    EXPECT_EQ(window->LeftEdge(), Position(4, 0));
    // Nothing selected: Go! and Play! do nothing.
    window->MarkerSelector()->setCurrentIndex(-1);
    host.calls.clear();
    QTest::mouseClick(window->GoButton(), Qt::LeftButton);
    QTest::mouseClick(window->PlayButton(), Qt::LeftButton);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(TrackWindowFixture, TracksThatVanishRebindTheLastOrNone)
{
    Open(TTrackWindow::Mode::Editing, 10);
    // Changes the count directly. The window still shows track 10 until the broadcast, then falls
    // back to the last track, 5 - 1 = 4.
    host.song.header.trackCount = 5;
    Broadcast(Notification::TrackHeader, -1, 0);
    EXPECT_EQ(window->Track(), 4);
    EXPECT_EQ(window->TrackSelector()->count(), 5);
    EXPECT_EQ(window->MainPane()->track, 4);

    // No track left: nothing is bound, the panes are empty and the edit commands are off.
    host.song.header.trackCount = 0;
    Broadcast(Notification::Song, 0, 0);
    EXPECT_EQ(window->Track(), -1);
    EXPECT_EQ(window->TrackSelector()->count(), 0);
    EXPECT_EQ(window->MainPane()->track, -1);
    // An unbound pane has no event list, so code that paints or edits has to expect null here.
    EXPECT_EQ(window->MainPane()->Events(), nullptr);
    for (int command : {Cmd::Cut, Cmd::Copy, Cmd::Paste, Cmd::Delete, Cmd::DeleteShift, Cmd::InsertBlank,
             Cmd::Transpose, Cmd::Quantize, Cmd::OctaveUp, Cmd::SelectAll, Cmd::TrackMute})
        EXPECT_FALSE(Enabled(command)) << command;
    // Sent although they are disabled: DoCommand must also cope without a track and leave no undo
    // record.
    window->DoCommand(Cmd::SelectAll);
    window->DoCommand(Cmd::Delete);
    EXPECT_EQ(host.history.Depth(), 0);
    window->MainPane()->grab(); // paints an unbound pane
}

TEST_F(TrackWindowFixture, KeysAreTakenBeforeTheFocusedChild)
{
    Open();
    // Focus needs an active window, and the selector has to hold it: a combo box would use the
    // page keys itself if the window did not take them first.
    QApplication::setActiveWindow(window.get());
    window->TrackSelector()->setFocus();
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool playing;
        std::vector<std::string> calls;
        int track;
    };
    // The cases build on each other, moving from track 1 to 2, back to 1 and then to 0, so their
    // order matters. Stepping during playback pauses first, and a key that changes nothing logs
    // nothing.
    const Case cases[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, false, {"thru 2"}, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, false, {"thru 1"}, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, false, {"thru 0"}, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, false, {}, 0}, // stops at the first track
        {Qt::Key_F9, Qt::ShiftModifier, false, {"solo 0"}, 0},
        {Qt::Key_F8, Qt::ShiftModifier, false, {"solo 0"}, 0},
        {Qt::Key_F8, Qt::NoModifier, false, {"step 0"}, 0},
        {Qt::Key_F8, Qt::NoModifier, true, {"pause", "step 0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        // Cleared before each key, so that the list holds the calls of this key alone.
        host.calls.clear();
        host.playing = c.playing;
        QTest::keyClick(window->TrackSelector(), static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(window->Track(), c.track);
    }
    window->ShowTrack(host.song.TrackCount() - 1);
    // Sent to the main pane this time, so the key is seen to work from another child as well.
    QTest::keyClick(window->MainPane(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(window->Track(), host.song.TrackCount() - 1); // stops at the last
}

TEST_F(TrackWindowFixture, HidingTheEventListMovesThePanesAndShrinksTheMessageBar)
{
    Open();
    // The width of the event list, from which the horizontal positions below are counted.
    const int E = window->ListWidth();
    // The scroll bar part comes from the running style, so the test does not depend on one
    // platform's look.
    EXPECT_EQ(E, 294 + window->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The panes start at 86 and leave 16 pixels for the bottom row, so their height is 500 - 86 -
    // 16 = 398 and the row starts at 484.
    EXPECT_EQ(window->Splitter()->geometry(), QRect(E + 3, 86, 1000 - E - 3, 500 - 86 - 16));
    EXPECT_EQ(window->EventListPane()->geometry(), QRect(0, 86, E, 500 - 86 - 16));
    EXPECT_EQ(window->MessageBar()->geometry(), QRect(0, 484, E, 16));
    EXPECT_EQ(window->ScrollBar()->geometry(), QRect(E, 484, 1000 - E, 16));
    EXPECT_EQ(window->GoButton()->geometry(), QRect(E + 66, 4, 40, 18));
    // The buttons are 32 pixels wide without gaps, so button 15 starts 480 pixels after the first.
    EXPECT_EQ(window->MarkerButton(15)->geometry(), QRect(E + 154 + 32 * 15, 4, 32, 18));
    EXPECT_EQ(window->ToolBar()->geometry(), QRect(4, 28, 1000, 25));
    // Triggering the action checks the state of the button together with the layout.
    window->ToolAction(Cmd::TrackEventList)->trigger();
    EXPECT_FALSE(window->ToolAction(Cmd::TrackEventList)->isChecked());
    EXPECT_EQ(window->Splitter()->geometry(), QRect(0, 86, 1000, 398));
    EXPECT_TRUE(window->EventListPane()->isHidden());
    // Without the list the message bar no longer takes its width from it and keeps a fixed 128
    // pixels.
    EXPECT_EQ(window->MessageBar()->geometry(), QRect(0, 484, 128, 16));
    EXPECT_EQ(window->MainPaneWidth(), window->MainPane()->ClientWidth());

    Open(TTrackWindow::Mode::List, 0);
    // In list mode the pane starts at 58, 28 pixels higher than the editing panes.
    EXPECT_EQ(window->MainPane()->geometry(), QRect(0, 58, 1000, 500 - 58 - 16));
    EXPECT_EQ(window->MessageBar()->geometry(), QRect(0, 484, 128, 16));
    // There is no event list here, so 300 takes the place of its width and the button stands at
    // 366.
    EXPECT_EQ(window->GoButton()->geometry(), QRect(300 + 66, 4, 40, 18));
}

TEST_F(TrackWindowFixture, ScrollBarCountsQuarterNotesAndGrowsTwoScreensAtATime)
{
    Open();
    QScrollBar* bar = window->ScrollBar();
    // The zoom is in pixels per quarter, so this is the number of whole quarters the pane shows;
    // one step of the bar is one quarter.
    const int inView = window->MainPaneWidth() / window->Zoom();
    ASSERT_GT(inView, 0);
    EXPECT_EQ(bar->maximum(), 2 * inView);
    // Reaching the end of the bar (position + quarters in view) grows it by two screens.
    auto grownAt = [&](int value) {
        // The old maximum is read before setValue, since that call may already enlarge the bar.
        // With 14 quarters in view and a maximum of 28, value 7 reaches 21 and changes nothing,
        // while value 20 reaches 34 and the bar grows to 56.
        const int before = bar->maximum();
        bar->setValue(value);
        return value + inView >= before ? before + 2 * inView : before;
    };
    int expected = grownAt(inView / 2);
    EXPECT_EQ(bar->maximum(), expected);
    expected = grownAt(20);
    EXPECT_EQ(bar->maximum(), expected);
    EXPECT_EQ(window->LeftEdge(), Position(5, 0)); // 20 quarters of 4/4
    EXPECT_EQ(window->MainPane()->leftEdge, Position(5, 0));
    // Going to the maximum always reaches the end, so this step grows the bar whatever the window
    // width.
    expected = grownAt(bar->maximum());
    EXPECT_EQ(bar->maximum(), expected);
    // Two screens before the end, so setting this value does not grow the bar again and the page
    // commands start from a known place.
    const int end = bar->maximum() - 2 * inView;
    bar->setValue(end);
    window->DoCommand(Cmd::PageLeft);
    // A page command moves the bar by 10 quarters, not by a screen.
    EXPECT_EQ(bar->value(), end - 10);
    window->DoCommand(Cmd::PageRight);
    EXPECT_EQ(bar->value(), end);

    // Near the end of the song the bar stops at 32768:0 (131072 quarters of 4/4).
    window->ScrollAll(Position(32760, 0), false);
    // 32760 measures of four quarters are 131040.
    EXPECT_EQ(bar->value(), 131040);
    // Repeated because each arrival at the end may grow the bar once more; after three of them it
    // must still be at the limit.
    bar->setValue(bar->maximum());
    bar->setValue(bar->maximum());
    bar->setValue(bar->maximum());
    // ScrollAll may already have made room for two screens from 131040. With 20 quarters in view
    // that is 131080, above the limit, so the larger number counts.
    EXPECT_EQ(bar->maximum(), std::max(131072, 131040 + 2 * inView));
    EXPECT_LE(window->LeftEdge().measure, 32768);
}

TEST_F(TrackWindowFixture, TransportAndTrackCommands)
{
    Open();
    // Drops the thru call that opening the window logged.
    host.calls.clear();
    EXPECT_TRUE(window->ToolAction(Cmd::TrackMute)->isChecked()); // down while the track plays
    // The button is the reverse of the mute state: releasing it mutes the track.
    window->ToolAction(Cmd::TrackMute)->trigger();
    EXPECT_FALSE(window->ToolAction(Cmd::TrackMute)->isChecked());
    window->ToolAction(Cmd::Solo)->trigger();
    // Unmuting all tracks reaches the host as a solo of track -1.
    window->ToolAction(Cmd::UnmuteAll)->trigger();
    window->ToolAction(Cmd::TrackProperties)->trigger();
    window->ToolAction(Cmd::Record)->trigger();
    host.edit.SetEditCursor(Position(3, 240));
    window->DoCommand(Cmd::LocateCursor);
    // Track -1 selects across all tracks; the loop takes its two ends from this selection.
    host.edit.SelectRange(-1, Position(2, 0), Position(4, 0));
    window->DoCommand(Cmd::PlayLoop);
    // The whole log is compared, so an extra call or another order fails too.
    EXPECT_EQ(host.calls,
        (std::vector<std::string> {"mute 1 on", "solo 1", "solo -1", "properties 1", "record 1", "thru 1", "pause",
            "play at 3:240", "loop 2:0-4:0"}));
    EXPECT_TRUE(Enabled(Cmd::StepRecord)); // no window holds the input
    window->DoCommand(Cmd::TrackEraseMode);
    EXPECT_EQ(window->EditModeOf(), PaneOwner::Erase);
    // The edit modes exclude each other: checking erase has to release draw.
    EXPECT_TRUE(window->ToolAction(Cmd::TrackEraseMode)->isChecked());
    EXPECT_FALSE(window->ToolAction(Cmd::TrackDrawMode)->isChecked());
    window->DoCommand(Cmd::CurveSquare);
    EXPECT_EQ(window->CurveShape(), 3);
}

TEST_F(TrackWindowFixture, ContextMenuItemsInOrderWithTheirStates)
{
    Open();
    // Separators become "-", so that their places are compared together with the texts.
    auto texts = [](QMenu& menu) {
        QStringList all;
        for (QAction* action : menu.actions())
            all << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return all;
    };
    std::unique_ptr<QMenu> menu = window->BuildContextMenu(false);
    const QStringList expected {"元に戻す(&U)", "-", "範囲選択モード(&S)", "描画モード(&D)", "削除モード(&E)", "-",
        "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "挿入貼り付け(&M)", "削除(Delete)(&D)", "削除(Erase)(&E)",
        "空白挿入(&I)", "-", "一括変更(&L)", "トランスポーズ(&R)", "クォンタイズ(&Q)", "1 Octive Up", "1 Octove Down",
        "-", "ループ演奏(&O)", "演奏位置セット(&L)", "-", "すべて選択(&A)"};
    EXPECT_EQ(texts(*menu), expected);
    // Finds an item by its command, since the texts can change with the language. Null means that
    // the menu does not have it.
    auto item = [](QMenu& m, int command) -> QAction* {
        for (QAction* action : m.actions())
            if (!action->isSeparator() && action->data().toInt() == command)
                return action;
        return nullptr;
    };
    EXPECT_FALSE(item(*menu, Cmd::Undo)->isEnabled());
    EXPECT_FALSE(item(*menu, Cmd::Cut)->isEnabled());
    EXPECT_FALSE(item(*menu, Cmd::Delete)->isEnabled());
    EXPECT_TRUE(item(*menu, Cmd::SelectAll)->isEnabled());
    EXPECT_TRUE(item(*menu, Cmd::TrackDrawMode)->isChecked());

    host.SetEvents(1, {Note(60, 0)}, 480);
    // The two indices are both included, so 0 to 0 selects the one note.
    host.edit.SelectIndexRange(1, 0, 0);
    // The menu is built again because the states are those of the moment it was built. The
    // argument true asks for the properties item, which comes with a separator and so adds two
    // entries.
    menu = window->BuildContextMenu(true);
    EXPECT_TRUE(item(*menu, Cmd::Cut)->isEnabled());
    EXPECT_TRUE(item(*menu, Cmd::Delete)->isEnabled());
    EXPECT_TRUE(item(*menu, Cmd::OctaveUp)->isEnabled());
    EXPECT_EQ(texts(*menu).back(), QStringLiteral("プロパティ(&R)"));
    EXPECT_EQ(texts(*menu).size(), expected.size() + 2);

    // An all-track selection allows cut and transpose, not the one-track operations.
    host.edit.SelectRange(-1, Position(1, 0), Position(2, 0));
    menu = window->BuildContextMenu(false);
    EXPECT_TRUE(item(*menu, Cmd::Cut)->isEnabled());
    EXPECT_TRUE(item(*menu, Cmd::Transpose)->isEnabled());
    EXPECT_FALSE(item(*menu, Cmd::OctaveUp)->isEnabled());
    EXPECT_FALSE(item(*menu, Cmd::Quantize)->isEnabled());

    Open(TTrackWindow::Mode::List, 0);
    menu = window->BuildContextMenu(false);
    // List mode has no draw mode, so the item is absent and not just disabled.
    EXPECT_EQ(item(*menu, Cmd::TrackDrawMode), nullptr);
}

namespace {
// What is selected before the command runs: a range on track 1 or a range across all tracks.
enum class Selection { Track, AllTracks, None };
struct EditCase {
    const char* name;
    int command;
    Selection selection;
    bool copyFirst; // put the selection on the clipboard before (paste commands)
    int broadcast;  // the content notification the command ends with
};
} // namespace

// Each command changes the song as one undo step: undo gives back the saved bytes.
TEST_F(TrackWindowFixture, EveryEditCommandIsOneUndoStep)
{
    // Commands on one track must announce TrackEvents, those on all tracks the whole Song.
    const EditCase cases[] = {
        {"cut", Cmd::Cut, Selection::Track, false, Notification::TrackEvents},
        {"delete", Cmd::Delete, Selection::Track, false, Notification::TrackEvents},
        {"delete with shift", Cmd::DeleteShift, Selection::Track, false, Notification::TrackEvents},
        {"insert blank", Cmd::InsertBlank, Selection::Track, false, Notification::TrackEvents},
        {"transpose", Cmd::Transpose, Selection::Track, false, Notification::TrackEvents},
        {"octave up", Cmd::OctaveUp, Selection::Track, false, Notification::TrackEvents},
        {"octave down", Cmd::OctaveDown, Selection::Track, false, Notification::TrackEvents},
        {"quantize", Cmd::Quantize, Selection::Track, false, Notification::TrackEvents},
        {"lump change", Cmd::LumpChange, Selection::Track, false, Notification::TrackEvents},
        {"paste", Cmd::Paste, Selection::Track, true, Notification::TrackEvents},
        {"insert paste", Cmd::InsertPaste, Selection::Track, true, Notification::TrackEvents},
        {"cut all", Cmd::Cut, Selection::AllTracks, false, Notification::Song},
        {"delete all", Cmd::Delete, Selection::AllTracks, false, Notification::Song},
        {"delete with shift all", Cmd::DeleteShift, Selection::AllTracks, false, Notification::Song},
        {"insert blank all", Cmd::InsertBlank, Selection::AllTracks, false, Notification::Song},
        {"transpose all", Cmd::Transpose, Selection::AllTracks, false, Notification::Song},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty history, so a depth of 1 later means exactly one record for this
        // command.
        host.history.Clear();
        // The times are a few ticks off the grid, so that quantize has something to move. Tracks 2
        // and 3 have notes in measure 1 for the commands on all tracks.
        host.SetEvents(1, {Note(60, 1920 + 7, 100), Note(64, 1920 + 500), Note(67, 3840 + 13)}, 7680);
        host.SetEvents(2, {Note(48, 1920 + 3), Note(52, 2400)}, 7680);
        host.SetEvents(3, {Note(36, 1950)}, 7680);
        // The answers are set for every case, but only the command that opens the dialog uses
        // them.
        host.dialogs.semitones = 3;
        host.dialogs.quantize = QuantizeChoice {120, 100, false};
        host.dialogs.lump = LumpChangeRequest {LumpParameter::Value, LumpOperation::Add, 10};
        Open();
        // 1:0 to 3:0 is tick 1920 to 5760 and takes in the three notes of track 1; the range on
        // all tracks ends at 3840 and leaves out the third.
        if (c.selection == Selection::Track)
            host.edit.SelectRange(1, Position(1, 0), Position(3, 0));
        else
            host.edit.SelectRange(-1, Position(1, 0), Position(2, 0));
        if (c.copyFirst) {
            // Copying comes before the bytes are saved and must not leave an undo record, or the
            // depth below would be 2. The cursor then moves behind the copied range.
            window->DoCommand(Cmd::Copy);
            host.edit.SetEditCursor(Position(3, 0));
        }
        // Taken after all the preparation, so that undo is measured against the state just before
        // the command.
        const std::vector<uint8_t> before = host.Bytes();
        Listener listener;
        ASSERT_TRUE(Enabled(c.command));
        window->DoCommand(c.command);
        EXPECT_NE(host.Bytes(), before);
        EXPECT_EQ(host.history.Depth(), 1);
        EXPECT_TRUE(listener.Saw(c.broadcast));
        if (c.broadcast == Notification::Song)
            EXPECT_EQ(host.history.Slot(0)->name, "AllTrack");
        host.history.Undo();
        EXPECT_EQ(host.Bytes(), before);
    }
}

TEST_F(TrackWindowFixture, OctaveUpLeavesNotesAboveOneHundredFifteen)
{
    host.SetEvents(1, {Note(60, 0), Note(120, 10), Note(115, 20)}, 480);
    Open();
    // Both ends are included, so this covers the three notes but not the end event.
    host.edit.SelectIndexRange(1, 0, 2);
    window->DoCommand(Cmd::OctaveUp);
    const EventList& events = host.song.Events(1);
    EXPECT_EQ(events.Get(0)->kind, 72);
    // 120 + 12 = 132 is beyond the highest key, 127, so the note stays, while 115 just reaches
    // 127.
    EXPECT_EQ(events.Get(1)->kind, 120);
    EXPECT_EQ(events.Get(2)->kind, 127);
}

TEST_F(TrackWindowFixture, SelectAllWithANotesOnlyFilterSelectsTheNotes)
{
    host.SetEvents(
        1, {Note(60, 0), Event(EVENT_CC, 7, 0, 0, 100), Note(62, 10), Event(EVENT_PC, 0, 20, 0, 5), Note(64, 30)}, 480);
    Open();
    // DisplayFilter returns the window's own filter by reference, so these lines change what the
    // window uses.
    window->DisplayFilter().allEvents = false;
    window->DisplayFilter().allNotes = true;
    Listener listener;
    // A right click on the pane pops up the window's menu; it is closed unchosen.
    QTimer::singleShot(0, [] {
        // The timer is armed before the click, so it can fire while the menu is open.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::mouseClick(window->MainPane(), Qt::RightButton); // a pane click does not disturb the selection
    window->DoCommand(Cmd::SelectAll);
    const EditSelection& selection = host.edit.Selection();
    ASSERT_TRUE(selection.IsActiveOnTrack(1));
    std::vector<int> flags;
    // A mask shorter than the list counts as not selected, which keeps the index in range. The six
    // flags stand for note, CC, note, PC, note and end event.
    for (int i = 0; i < 6; ++i)
        flags.push_back(static_cast<size_t>(i) < selection.mask.size() && selection.mask[static_cast<size_t>(i)] != 0);
    EXPECT_EQ(flags, (std::vector<int> {1, 0, 1, 0, 1, 0}));
    EXPECT_TRUE(listener.Saw(Notification::Selection));
}

TEST_F(TrackWindowFixture, TheTransposeDialogOpensOnZeroEveryTime)
{
    host.SetEvents(1, {Note(60, 0)}, 480);
    Open();
    host.edit.SelectIndexRange(1, 0, 0);
    host.dialogs.semitones = 3;
    window->DoCommand(Cmd::Transpose);
    EXPECT_EQ(host.song.Events(1).Get(0)->kind, 63);
    // Selects the note again, so that the second run does not depend on what the first left
    // selected.
    host.edit.SelectIndexRange(1, 0, 0);
    host.dialogs.answer = false; // cancelled: nothing changes
    window->DoCommand(Cmd::Transpose);
    EXPECT_EQ(host.song.Events(1).Get(0)->kind, 63);
    // The second run was offered 0 and not the 3 entered before; the cancelled run is in the list
    // because the value is recorded before the answer.
    EXPECT_EQ(host.dialogs.transposeShown, (std::vector<int32_t> {0, 0}));
    EXPECT_EQ(host.history.Depth(), 1);
}

TEST_F(TrackWindowFixture, QuantizeStrengthOutsideZeroToHundredIsRefused)
{
    host.SetEvents(1, {Note(60, 1920 + 50), Note(62, 1920 + 200)}, 7680);
    Open();
    struct Case {
        int strength;
        bool applied;
    };
    // The accepted strength comes last, because it moves the notes onto the grid and would leave
    // the other cases nothing to prove.
    for (const Case& c : {Case {150, false}, Case {-1, false}, Case {101, false}, Case {100, true}}) {
        SCOPED_TRACE(c.strength);
        host.history.Clear();
        host.errors.clear();
        host.edit.SelectIndexRange(1, 0, 1);
        host.dialogs.quantize = QuantizeChoice {120, c.strength, false};
        const std::vector<uint8_t> before = host.Bytes();
        window->DoCommand(Cmd::Quantize);
        // Song, history and error list must agree: a refused strength changes nothing and reports
        // an error, an accepted one makes one record and no error.
        EXPECT_EQ(host.Bytes() != before, c.applied);
        EXPECT_EQ(host.history.Depth(), c.applied ? 1 : 0);
        EXPECT_EQ(host.errors.empty(), c.applied);
    }
    // At full strength the note at 1970 goes to the nearest multiple of 120: 1920 is 50 ticks
    // away, 2040 is 70.
    EXPECT_EQ(host.song.Events(1).Get(0)->time, 1920u);
}

TEST_F(TrackWindowFixture, WithoutDialogsTheDialogCommandsAreOff)
{
    // Set before the window opens, so that it never sees a host with dialogs.
    host.withDialogs = false;
    host.SetEvents(1, {Note(60, 0)}, 480);
    Open();
    host.edit.SelectIndexRange(1, 0, 0);
    for (int command : {Cmd::Transpose, Cmd::Quantize, Cmd::LumpChange, Cmd::DisplayFilter})
        EXPECT_FALSE(Enabled(command)) << command;
    // Shifting by an octave asks the user nothing, so it stays available.
    EXPECT_TRUE(Enabled(Cmd::OctaveUp));
}

TEST_F(TrackWindowFixture, TheFilterDialogChangesWhatThePanesShow)
{
    Open();
    // The dialog hands this filter to the window when it is accepted; of the two fields set here,
    // lyrics is the one switched on.
    host.dialogs.filter.allEvents = false;
    host.dialogs.filter.lyrics = true;
    window->ToolAction(Cmd::DisplayFilter)->trigger();
    EXPECT_EQ(host.dialogs.filterRuns, 1);
    EXPECT_FALSE(window->DisplayFilter().allEvents);
    // The window applies the new filter at once, and a note no longer passes it.
    EXPECT_FALSE(window->FilterShows(Note(60, 0)));
}
