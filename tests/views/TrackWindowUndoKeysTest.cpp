// The desktop undo and redo keys reach the history while a track window has
// the keyboard (no pane takes them for itself).
#include <QTest>
#include <gtest/gtest.h>

#include "ViewsApplicationFixture.h"
#include "app/DataManDispatcher.h"
#include "views/TTrackWindow.h"

namespace {
class TrackWindowUndoKeys : public ViewsApplicationTest {};

// One recorded insert gives the history something to step through; each key press then goes to the
// track window, and the event count shows whether undo or redo took place.
TEST_F(TrackWindowUndoKeys, CtrlZCtrlYAndCtrlShiftZStepTheHistoryFromAFocusedTrackWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartWithViews());
    const std::vector<TTrackWindow*> windows = Views<TTrackWindow>();
    ASSERT_FALSE(windows.empty());
    TTrackWindow* window = windows.front();
    // The MDI area activates subwindow frames, so the track window's parent is passed, not the
    // window itself.
    app->MainWindow()->Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    QApplication::setActiveWindow(app->MainWindow());
    window->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(window->hasFocus());

    Document& document = app->Doc();
    EventList& events = document.song.Events(1);
    const int32_t before = events.Count();
    // The clone has to be taken before the insert, since it holds the list without the new note.
    document.undo.ReadyUndo("TInputWindowBase", events.Clone(), 1, 0);
    events.Insert(std::make_unique<Event>(60, 0, 0, 120, 100), Position(2, 0));
    events.Normalize();
    document.undo.AddUndoBuffer();
    Broadcast(Notification::TrackEvents, 1, -1);

    struct Step {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        // Events expected beyond the starting count: 0 once the insert is undone, 1 once it is
        // redone.
        int32_t added;
    };
    // Order matters, as each step starts from the state the last one left: the second Ctrl+Z takes
    // the note out again so that Ctrl+Shift+Z has something to redo.
    const Step steps[] = {
        {"Ctrl+Z", Qt::ControlModifier, Qt::Key_Z, 0},
        {"Ctrl+Y", Qt::ControlModifier, Qt::Key_Y, 1},
        {"Ctrl+Z again", Qt::ControlModifier, Qt::Key_Z, 0},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(window, step.key, step.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(events.Count(), before + step.added);
    }
}
} // namespace
