// The track windows inside the running application: opened at start-up, and
// reached by the main frame's accelerators through the command route.
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "ViewsApplicationFixture.h"
#include "resources/CommandIds.h"
#include "views/TEventList.h"
#include "views/TControlWindow.h"
#include "views/TInputWindowBase.h"
#include "views/TTrackWindow.h"

namespace {
// Windows() collects the views afresh at each call, so a window opened in between is counted: two
// after the start, three after ViewTrackWindow.
class TrackWindowApp : public ViewsApplicationTest {
protected:
    std::vector<TTrackWindow*> Windows() const { return Views<TTrackWindow>(); }
};
} // namespace

TEST_F(TrackWindowApp, StartUpOpensTheTrackWindowOnTrackOneAndTheTrackList)
{
    StartWithViews();
    const std::vector<TTrackWindow*> windows = Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->WindowMode(), TTrackWindow::Mode::Editing);
    EXPECT_EQ(windows[0]->Track(), 1);
    // The title belongs to the MDI subwindow, which is the view's parent.
    EXPECT_EQ(windows[0]->parentWidget()->windowTitle(), QStringLiteral("Track #1 [System Setup]"));
    EXPECT_EQ(windows[1]->WindowMode(), TTrackWindow::Mode::List);
    EXPECT_EQ(windows[1]->Track(), 0);
    EXPECT_EQ(windows[1]->parentWidget()->windowTitle(), QStringLiteral("Track List"));
    app->MainWindow()->ExecuteCommand(Cmd::ViewTrackWindow);
    EXPECT_EQ(Windows().size(), 3u);
}

TEST_F(TrackWindowApp, CtrlLettersScrollTheFocusedTrackWindow)
{
    StartWithViews();
    TTrackWindow* window = Windows().at(0);
    // Key presses reach the window's shortcuts only with the focus in place, so the subwindow and
    // the main window are activated first, then the view is focused and the pending events are
    // run.
    app->MainWindow()->Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    QApplication::setActiveWindow(app->MainWindow());
    window->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(window->hasFocus());
    QScrollBar* bar = window->ScrollBar();
    // Positions are compared with the starting one, so the test does not depend on where the
    // window opens.
    const int start = bar->value();
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), start + 10);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), start);
    TInputWindowBase* pane = window->MainPane();
    pane->rowHeight = 4;
    // The row height was set directly, so the scrolling range has to be worked out again before
    // the position is read.
    pane->UpdateVerticalRange();
    const int32_t top = pane->VerticalPosition();
    QTest::keyClick(window, Qt::Key_X, Qt::ControlModifier); // scrolls, it does not cut
    EXPECT_EQ(pane->VerticalPosition(), top + pane->PageStep());
    EXPECT_EQ(pane->PageStep(), 12); // the piano roll's page is one octave
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(pane->VerticalPosition(), top);
    // An empty undo list shows that none of these keys edited the song.
    EXPECT_FALSE(app->Doc().undo.CanUndo());
}

// The real transpose dialog: chosen +3 once, it opens on "  0 - 完全１度" the next time.
TEST_F(TrackWindowApp, TransposeThroughTheDialogThenItOpensOnZeroAgain)
{
    StartWithViews();
    TTrackWindow* window = Windows().at(0);
    Document& document = app->Doc();
    EventList& events = document.song.Events(1);
    events.Clear();
    events.Append(Event(60, 0, 0, 120, 100));
    // The hand-made list needs its end event, and Normalize runs once all events are in.
    events.Append(Event(EVENT_END, 0, 480, 0, 0));
    events.Normalize();
    QStringList shown;
    // The answer is prepared before the command runs, because the dialog holds the command until
    // it is closed. keyPresses is copied since the inner function runs after this one has
    // returned; shown lives on in the test.
    auto answer = [&](int keyPresses) {
        WhenDialogShows([&shown, keyPresses](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>();
            // Read before any key moves the selection. A missing list or selection gives an empty
            // text, which fails the comparison at the end.
            shown << (list && list->currentItem() ? list->currentItem()->text() : QString());
            for (int i = 0; i < keyPresses; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
    };
    for (int round = 0; round < 2; ++round) {
        // The selection is made anew in each round, so both transpositions work on the same single
        // note.
        document.edit.SelectIndexRange(1, 0, 0);
        answer(3);
        window->DoCommand(Cmd::Transpose);
    }
    EXPECT_EQ(shown, (QStringList {QStringLiteral("  0 - 完全１度       "), QStringLiteral("  0 - 完全１度       ")}));
    EXPECT_EQ(events.Get(0)->kind, 66); // +3 twice
    // Each round is an undo step of its own.
    EXPECT_EQ(document.undo.Depth(), 2);
}

TEST_F(TrackWindowApp, InsertMenuCommandsReachTheFocusedEventListAndUseTheNoteEntryMemory)
{
    StartWithViews();
    TTrackWindow* window = Windows().at(0);
    app->MainWindow()->Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    QApplication::setActiveWindow(app->MainWindow());
    TEventList* list = window->EventListPane();
    list->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    list->SetCursor(0, TEventList::EventColumn, true, false);
    const int32_t index = list->CursorEventIndex();
    ASSERT_GE(index, 0);
    const int32_t count = app->Doc().song.Events(1).Count();
    app->lastVelocity = 77;
    // A remembered gate of 0 makes the new note as long as the song's resolution, as checked
    // below.
    app->lastGate = 0;
    ASSERT_TRUE(app->MainWindow()->ExecuteCommand(Cmd::InsertNote));
    // Escape after the insertion does not take the note back; the count stays one higher.
    QTest::keyClick(list, Qt::Key_Escape);
    // A reference to the live list, so it also shows the later edit and both undos.
    const EventList& events = app->Doc().song.Events(1);
    ASSERT_EQ(events.Count(), count + 1);
    EXPECT_EQ(events.Get(index)->kind, 60);
    EXPECT_EQ(events.Get(index)->value, 77);
    EXPECT_EQ(events.Get(index)->gate, app->Doc().song.Resolution());
    // A velocity typed into the list becomes the program's note-entry memory.
    list->SetCursor(list->RowOfEvent(index), TEventList::ValueColumn, true, false);
    // Typing replaces the value in the cell, and Return stores it in both the event and
    // lastVelocity.
    QTest::keyClicks(list, QStringLiteral("55"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(events.Get(index)->value, 55);
    EXPECT_EQ(app->lastVelocity, 55);
    // The first undo takes back the typed velocity, the second the inserted note.
    app->MainWindow()->ExecuteCommand(Cmd::Undo);
    app->MainWindow()->ExecuteCommand(Cmd::Undo);
    EXPECT_EQ(events.Count(), count);
}

TEST_F(TrackWindowApp, TheControlPaneReadsTheTracksModuleFromTheLoadedTables)
{
    StartWithViews();
    auto* pane = qobject_cast<TControlWindow*>(Windows().at(0)->ControlPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->ControlSelector()->count(), 257);
    // Controller 10 stands at index 11, so a list index is not the controller number.
    EXPECT_EQ(pane->ControlSelector()->itemText(11), QStringLiteral(" 10 Pan"));
    QTest::mouseClick(pane->QuickButton(5), Qt::LeftButton); // 10:Pan
    const ControlScale scale = pane->Scale();
    // The range is in shown values: raw 0 to 127 less the offset 64.
    EXPECT_EQ(scale.valueMin, -64);
    EXPECT_EQ(scale.valueMax, 63);
    EXPECT_EQ(scale.valueOffset, 64);
}
