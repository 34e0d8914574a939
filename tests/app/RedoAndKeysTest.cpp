// Redo through the command route, the desktop keys added beside the
// accelerator table's own, the file menu's import and WRD items, and the
// autosave interval of the settings dialog.
#include "ApplicationFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include "app/AutosaveController.h"
#include "app/DataManDispatcher.h"
#include "app/TMainFrame.h"
#include "dialogs/TMIDIOUTDialog.h"
#include "resources/CommandIds.h"

namespace {

// Tests call StartShown before anything else here, since it creates the application and sets
// frame, which the other helpers use.
class RedoAndKeysTest : public ApplicationTest {
protected:
    // The window must be active as well as visible, because Qt matches shortcuts only for the
    // active window; without the wait a simulated key could arrive too early and trigger nothing.
    void StartShown()
    {
        Start();
        frame = app->MainWindow();
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    // A recorded edit as the views make them: snapshot, change, commit, tell.
    void RecordedNote(int track, int key)
    {
        // The snapshot has to be cloned before the insert: it is the state undo goes back to, and
        // a copy taken later would already hold the new note.
        app->document.undo.ReadyUndo("TInputWindowBase", app->document.song.Events(track).Clone(), track, 0);
        app->document.song.Events(track).Insert(
            std::make_unique<Event>(static_cast<uint8_t>(key), 0, 0, 60, 100), Position(2, 0));
        app->document.song.Events(track).Normalize();
        app->document.undo.AddUndoBuffer();
        // Sent only after the record is committed, so listeners find the new note and its undo
        // record both in place.
        Broadcast(Notification::TrackEvents, track, -1);
    }
    int Count(int track) const { return app->document.song.Events(track).Count(); }
    // Through the window, as the platform delivers keys, so the shortcut map sees them.
    void Press(int key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(frame->windowHandle(), static_cast<Qt::Key>(key), modifiers);
        // Lets anything the key queued run before the caller counts notes or looks at the
        // commands.
        QApplication::processEvents();
    }
    // Asks the frame directly, so the answer needs no idle pass; the enabled flag of the QAction
    // itself is read after OnIdle further down.
    bool Enabled(int id) const { return frame->QueryCommand(id, frame).enabled; }

    TMainFrame* frame = nullptr;
};

// The rows form one walk through a history of two recorded notes, each starting where the last one
// stopped, so their order matters. The notes left go 2, then 1, 0, 1, 2, 2, 1: the fifth step
// finds nothing to redo and must change nothing.
TEST_F(RedoAndKeysTest, UndoAndRedoKeysStepThroughTheHistory)
{
    StartShown();
    // Counts are compared with this start value, so the test does not depend on what a fresh track
    // already holds.
    const int before = Count(3);
    RecordedNote(3, 60);
    RecordedNote(3, 62);
    EXPECT_FALSE(Enabled(Cmd::Redo));

    struct Step {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Measured from the count before both notes, not from the previous step.
        int notesAdded;
        bool canRedo;
    };
    const Step steps[] = {
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 1, true},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, 0, true},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, 1, true},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 2, false},
        {"Ctrl+Y with nothing to redo", Qt::Key_Y, Qt::ControlModifier, 2, false},
        {"Ctrl+Z again", Qt::Key_Z, Qt::ControlModifier, 1, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Press(step.key, step.modifiers);
        EXPECT_EQ(Count(3), before + step.notesAdded);
        EXPECT_EQ(Enabled(Cmd::Redo), step.canRedo);
        EXPECT_EQ(app->document.undo.CanRedo(), step.canRedo);
    }
    // One recorded note is still in place after the last undo, so the song differs from its start.
    EXPECT_TRUE(app->document.modified);
}

TEST_F(RedoAndKeysTest, AnyNewChangeEndsRedoButUndoAndRedoThemselvesDoNot)
{
    StartShown();
    // Two records, two undos and one redo leave one step on each side, so both the redo and the
    // undo checks below have something to find.
    RecordedNote(4, 60);
    RecordedNote(4, 61);
    app->DoCommand(Cmd::Undo);
    app->DoCommand(Cmd::Undo);
    app->DoCommand(Cmd::Redo);
    EXPECT_TRUE(app->document.undo.CanRedo()) << "the notices of undo and redo must not end redo";
    // A change without an undo record (a track inserted by the track manager).
    app->document.song.InsertTrack(2);
    Broadcast(Notification::Song, 0, 0);
    EXPECT_FALSE(app->document.undo.CanRedo());
    EXPECT_FALSE(Enabled(Cmd::Redo));
    // Only the redo side is dropped; the first recorded note can still be undone.
    EXPECT_TRUE(app->document.undo.CanUndo());

    RecordedNote(4, 62);
    app->DoCommand(Cmd::Undo);
    // Makes sure there is a redo step again, otherwise the check after the new song would pass
    // without proving anything.
    ASSERT_TRUE(app->document.undo.CanRedo());
    // The answer is queued before the command, because the question comes up while the command
    // runs.
    ui.answers = {MessageAnswer::No}; // the song is modified: do not save it
    app->DoCommand(Cmd::FileNew);
    EXPECT_FALSE(app->document.undo.CanRedo());
    EXPECT_FALSE(app->document.undo.CanUndo());
}

TEST_F(RedoAndKeysTest, FileKeysOpenTheirChoosersAndCtrlSKeepsItsOwnCommand)
{
    StartShown();
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* chooserTitle; // "" = no chooser
    };
    const Case cases[] = {
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "ファイルを開く"},
        {"Ctrl+Shift+S", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "ファイルを保存"},
        {"Ctrl+S scrolls a page, it does not save", Qt::Key_S, Qt::ControlModifier, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Choosers pile up in ui, so each row starts empty and its count of one belongs to its own
        // key.
        ui.choosers.clear();
        Press(c.key, c.modifiers);
        if (c.chooserTitle[0] == '\0') {
            EXPECT_TRUE(ui.choosers.empty());
            continue;
        }
        ASSERT_EQ(ui.choosers.size(), 1u);
        EXPECT_EQ(ui.choosers[0].title, c.chooserTitle);
    }

    // Ctrl+N: a modified song asks first; No gives a new song.
    RecordedNote(5, 70);
    // Drops earlier messages so that the single one expected below is the question about saving.
    ui.messages.clear();
    ui.answers = {MessageAnswer::No};
    // Taken with the recorded note included. The new song has to show exactly one less, which also
    // proves that No went on with the new song instead of cancelling.
    const int withNote = Count(5);
    Press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ファイルが変更されています。セーブしますか。");
    EXPECT_EQ(Count(5), withNote - 1);
    EXPECT_FALSE(app->document.modified);
}

TEST_F(RedoAndKeysTest, MenusShowRedoTheNewKeysAndTheFormerlyHiddenFileCommands)
{
    StartShown();
    // Lists the command ids of one menu by its place in the menu bar. Separators are left out, so
    // neighbouring positions mean neighbouring commands whatever lines are drawn between them.
    auto items = [&](int popup) {
        std::vector<int> ids;
        for (QAction* action : frame->menuBar()->actions()[popup]->menu()->actions())
            if (!action->isSeparator())
                ids.push_back(action->data().toInt());
        return ids;
    };
    const std::vector<int> file = items(0);
    // An id that is not in the menu gives file.size(). The two checks below cannot both hold then:
    // with the SMF export last at size - 1, a missing import would match +1, but the WRD item
    // would need size + 1.
    const auto at = [&](int id) { return std::find(file.begin(), file.end(), id) - file.begin(); };
    EXPECT_EQ(at(Cmd::FileImportSmf), at(Cmd::FileExportSmf) + 1);
    EXPECT_EQ(at(Cmd::FileExportWrd), at(Cmd::FileExportSmf) + 2);
    EXPECT_EQ(frame->Action(Cmd::FileImportSmf)->text(), QStringLiteral("SMFインポート..."));
    EXPECT_EQ(frame->Action(Cmd::FileExportWrd)->text(), QStringLiteral("WRDを出力..."));
    EXPECT_EQ(frame->Action(Cmd::FileOpen)->text(), QStringLiteral("開く(&O)\tCtrl+O"));
    EXPECT_EQ(frame->Action(Cmd::FileNew)->text(), QStringLiteral("新規作成(&N)\tCtrl+N"));
    EXPECT_EQ(frame->Action(Cmd::FileSaveAs)->text(), QStringLiteral("名前を付けて保存(&A)\tCtrl+Shift+S"));
    const std::vector<int> edit = items(1);
    // Stops here on a short menu, since the next lines index the first two entries.
    ASSERT_GE(edit.size(), 2u);
    EXPECT_EQ(edit[0], Cmd::Undo);
    EXPECT_EQ(edit[1], Cmd::Redo);
    EXPECT_EQ(frame->Action(Cmd::Redo)->text(), QStringLiteral("やり直し(&R)\tCtrl+Y"));

    // The tool bar button follows undo's and is enabled exactly when redo can run.
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("MainToolBar"));
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> buttons = bar->actions();
    const auto undoAt = buttons.indexOf(frame->Action(Cmd::Undo));
    ASSERT_GE(undoAt, 0);
    // value() gives a null pointer past the end, so a tool bar that ends with undo fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(buttons.value(undoAt + 1), frame->Action(Cmd::Redo));
    EXPECT_EQ(frame->Action(Cmd::Redo)->toolTip(), QStringLiteral("やり直し"));
    EXPECT_EQ(frame->Action(Cmd::Redo)->statusTip(), QStringLiteral("元に戻した編集をやり直します"));
    // What the frame does each time the event loop goes idle.
    auto idle = [&] { frame->OnIdle(); };
    // The action's enabled flag is refreshed by OnIdle, so each change below is followed by an
    // idle pass before the flag is read.
    idle();
    EXPECT_FALSE(frame->Action(Cmd::Redo)->isEnabled());
    RecordedNote(2, 50);
    app->DoCommand(Cmd::Undo);
    idle();
    EXPECT_TRUE(frame->Action(Cmd::Redo)->isEnabled());
    app->DoCommand(Cmd::Redo);
    idle();
    EXPECT_FALSE(frame->Action(Cmd::Redo)->isEnabled());
}

TEST_F(RedoAndKeysTest, TheAutosaveIntervalIsASettingOfTheSetupSheet)
{
    Start();
    EXPECT_EQ(app->settings.AutosaveMinutes, 2);
    ASSERT_NE(app->Autosave(), nullptr);
    EXPECT_EQ(app->Autosave()->Minutes(), 2);
    // Registered before the command is run, because the sheet is filled in and accepted while
    // Setup is still being carried out; the checks after it rely on that.
    WhenDialogShows([](QDialog* sheet) {
        auto* page = FindChild<TMIDIOUTDialog>(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->AutosaveMinutes()->value(), 2);
        page->AutosaveMinutes()->setValue(0);
        sheet->accept();
    });
    app->DoCommand(Cmd::Setup);
    // The new value has to reach three places at once: the settings, the store and the running
    // autosave controller.
    EXPECT_EQ(app->settings.AutosaveMinutes, 0);
    EXPECT_EQ(store.ReadNumber("AutosaveMinutes"), 0);
    EXPECT_EQ(app->Autosave()->Minutes(), 0);

    // Read back at the next start; a negative number is off too.
    app.reset();
    store.WriteNumber("AutosaveMinutes", -5);
    Start();
    EXPECT_EQ(app->settings.AutosaveMinutes, 0);
    app.reset();
    store.WriteNumber("AutosaveMinutes", 7);
    Start();
    EXPECT_EQ(app->Autosave()->Minutes(), 7);
}

} // namespace
