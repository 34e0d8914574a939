// Recording inside the running application: the realtime recording dialog
// made once by command 5004 and kept, its take across a reopening of the MIDI
// ports, the input forwarded by the main window to the step window, and the
// song marked modified by step recording and by exclusive reception.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ViewsApplicationFixture.h"
#include "midi/MidiIn2.h"
#include "midi/MidiInputHeader.h"
#include "midi/Player.h"
#include "resources/CommandIds.h"
#include "views/TEventList.h"
#include "views/TExclusiveReceiveDialog.h"
#include "views/TRealTimeRecordingDialog.h"
#include "views/TTrackWindow.h"
#include "views/TrackWindowStepRecording.h"
#include "views/TrackMenu.h"
#include "views/ViewDocument.h"
#include "model/EditState.h"

namespace {
// A test must call StartWithViews before using window, which is null until then. The fixture's own
// version hides the base one and adds the search for an editing window.
class RecordingApp : public ViewsApplicationTest {
protected:
    // The start-up, then the first track window in editing mode as `window`.
    void StartWithViews()
    {
        // A failed ASSERT returns only from the function it stands in. Without this wrapper a
        // failed start-up would go on to look for windows.
        ASSERT_NO_FATAL_FAILURE(ViewsApplicationTest::StartWithViews());
        window = FirstTrackWindow();
        ASSERT_NE(window, nullptr);
    }
    // Track windows also exist in list mode, so the mode decides and not the position among the
    // views. The result is null when no window is in editing mode.
    TTrackWindow* FirstTrackWindow() const
    {
        for (TTrackWindow* found : Views<TTrackWindow>())
            if (found->WindowMode() == TTrackWindow::Mode::Editing)
                return found;
        return nullptr;
    }
    // The cast gives null both when no dialog has been made yet and when the object has another
    // type, so callers assert on it once after the first Record command.
    TRealTimeRecordingDialog* Dialog() const
    {
        return qobject_cast<TRealTimeRecordingDialog*>(app->RealtimeRecordingDialog());
    }
    // Handling a posted message can post another one, so a single round need not be enough. The
    // rounds are bounded, so the helper cannot hang on a steady stream of events.
    static void Deliver()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }
    TTrackWindow* window = nullptr;
};
} // namespace

TEST_F(RecordingApp, TheDialogIsMadeOnceAndATakeSurvivesNoReopeningOfThePorts)
{
    StartWithViews();
    // The track is shown before the command because Record takes the window's track at that
    // moment. Track 3 must reach both the dialog and the thru setting of the input.
    window->ShowTrack(3);
    window->DoCommand(Cmd::Record);
    TRealTimeRecordingDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->RecordTrack(), 3);
    EXPECT_EQ(app->Input().ThruTrack(), 3);
    QTest::mouseClick(dialog->Button(TRealTimeRecordingDialog::CloseId), Qt::LeftButton);
    // A different track is shown before the second Record, so a kept dialog that failed to take it
    // over would still report 3.
    window->ShowTrack(4);
    window->DoCommand(Cmd::Record);
    EXPECT_EQ(Dialog(), dialog) << "kept for the run";
    EXPECT_EQ(dialog->RecordTrack(), 4);

    QTest::mouseClick(dialog->Button(TRealTimeRecordingDialog::RecordId), Qt::LeftButton);
    ASSERT_TRUE(dialog->TakeRunning());
    // This pointer is used only before the ports are reopened. The later checks ask app for the
    // engine again, because reopening replaces it.
    Player* before = app->Engine();
    EXPECT_TRUE(before->Playing());
    // The settings' reopening of the ports ends the take before the engine goes.
    app->ReinitMidiPorts();
    EXPECT_FALSE(dialog->TakeRunning());
    EXPECT_FALSE(app->MidiInput()->Recording());
    // And the next take runs on the new engine.
    QTest::mouseClick(dialog->Button(TRealTimeRecordingDialog::RecordId), Qt::LeftButton);
    EXPECT_TRUE(dialog->TakeRunning());
    EXPECT_TRUE(app->Engine()->Playing());
    QTest::mouseClick(dialog->Button(TRealTimeRecordingDialog::UndoId), Qt::LeftButton); // nothing to undo
    QTest::mouseClick(dialog->Button(TRealTimeRecordingDialog::CancelId), Qt::LeftButton);
    EXPECT_FALSE(app->Engine()->Playing());
    app->ReleaseMidiPorts();
    // No input arrived in either take, so neither the one ended by the reopening nor the cancelled
    // one may mark the song.
    EXPECT_FALSE(app->Doc().modified);
}

TEST_F(RecordingApp, StepRecordingGetsTheInputThroughTheMainWindowAndMarksTheSong)
{
    StartWithViews();
    window->ShowTrack(2);
    app->Doc().edit.SetEditCursor(Position(2, 0));
    window->DoCommand(Cmd::StepRecord);
    TrackWindowStepRecording& step = *window->StepRecording();
    ASSERT_TRUE(step.IsOpen());
    // The claim is checked on both sides: the application names the step window's target as the
    // holder, and the MIDI input reports itself claimed.
    EXPECT_EQ(app->InputWindow(), &step.Target());
    EXPECT_TRUE(app->MidiInput()->Claimed());
    const int32_t before = app->Doc().song.Events(2).Count();
    // What the input callback posts to the main window.
    app->MainWindowTarget()->Post(UM_MIDI_INPUT, 0, 0x90 | 60 << 8 | 100 << 16);
    // A message holds the status in its low byte, the key in the second and the velocity in the
    // third, so the note-on above is 0x643C90. This release leaves no key held, which completes
    // the chord.
    app->MainWindowTarget()->Post(UM_MIDI_INPUT, 0, 0x80 | 60 << 8);
    Deliver();
    // The note-on and the note-off become one event with a gate, so the count grows by one and not
    // by two.
    EXPECT_EQ(app->Doc().song.Events(2).Count(), before + 1);
    EXPECT_TRUE(app->Doc().modified);
    // The step was left at its default, a quarter note of 480 ticks, so a chord at 2:0 moves the
    // cursor to 2:480.
    EXPECT_EQ(app->Doc().edit.EditCursor(), Position(2, 480));
    EXPECT_FALSE(window->ToolAction(Cmd::ExclusiveReceive)->isEnabled()) << "the input is claimed";

    // Closing the track window gives the input back.
    auto* child = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(child, nullptr);
    child->close();
    // Deferred deletions are asked for by name, since processEvents does not deliver them in every
    // case. After this window may dangle, so the rest of the test goes through app alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->InputWindow(), nullptr);
    EXPECT_FALSE(app->MidiInput()->Claimed());
    // With no holder left, this message must not reach the step window that has gone. Nothing is
    // compared afterwards; the test only has to get through the delivery.
    app->MainWindowTarget()->Post(UM_MIDI_INPUT, 0, 0x90 | 61 << 8 | 100 << 16);
    Deliver();
}

TEST_F(RecordingApp, ExclusiveReceptionMarksTheSongModifiedAndUndoesInOneStep)
{
    StartWithViews();
    window->ShowTrack(2);
    window->EventListPane()->GoToEvent(0, 0, false);
    ASSERT_FALSE(app->Doc().modified);
    const int32_t before = app->Doc().song.Events(2).Count();
    std::vector<uint8_t> dump = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    // The receive command blocks in the dialog's modal loop, so the answer is queued before it.
    // The timer fires inside that loop, when the dialog is the active modal widget, and the
    // captured locals are still alive.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TExclusiveReceiveDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        MidiInputHeader header;
        header.data = dump.data();
        header.bufferLength = header.bytesRecorded = static_cast<uint32_t>(dump.size());
        // The input's handler is called directly, in place of a device. This must come before the
        // click on OK, which ends the dialog with what it has received.
        app->MidiInput()->OnLongMsg(header);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    window->DoCommand(Cmd::ExclusiveReceive);
    EXPECT_EQ(app->Doc().song.Events(2).Count(), before + 1);
    EXPECT_TRUE(app->Doc().modified) << "closing now asks before the dump is lost";
    // A single Undo brings back the old count and leaves the history empty, which shows that the
    // reception added exactly one step.
    app->Doc().undo.Undo();
    EXPECT_EQ(app->Doc().song.Events(2).Count(), before);
    EXPECT_FALSE(app->Doc().undo.CanUndo());
}

namespace {
// The document as the track manager's menu edits it.
struct DocumentView : ViewDocument {
    // Everything is forwarded to the running application's document, so menu edits reach the same
    // song and history as the take. The view keeps a reference and must not outlive app.
    explicit DocumentView(TVardelApplication& app) : app(app) {}
    VDLFile& Song() override { return app.Doc().song; }
    EditState& Edit() override { return app.Doc().edit; }
    UndoHistory& History() override { return app.Doc().undo; }
    bool IsPlaying() const override { return app.IsPlaying(); }
    void MoveStartPoint(const Position&) override {}
    TVardelApplication& app;
};
} // namespace

TEST_F(RecordingApp, TheTrackManagerMovesAndDeletesTheRecordTrackDuringATake)
{
    StartWithViews();
    window->ShowTrack(4);
    window->DoCommand(Cmd::Record);
    TRealTimeRecordingDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->Button(TRealTimeRecordingDialog::RecordId), Qt::LeftButton);
    ASSERT_TRUE(dialog->TakeRunning());
    DocumentView view(*app);
    // The menu holds the song lock while the engine's timer runs.
    ASSERT_TRUE(TrackMenu::InsertTrack(view, 2));
    EXPECT_TRUE(dialog->TakeRunning());
    // Inserting at 2 pushes the record track from 4 to 5. The dialog and the thru track must both
    // follow, or the take would land in the wrong track.
    EXPECT_EQ(dialog->RecordTrack(), 5);
    EXPECT_EQ(app->Input().ThruTrack(), 5);
    ASSERT_TRUE(TrackMenu::DeleteTrack(view, 5));
    // Track 5 is now the record track itself, so deleting it ends the take at once. The engine is
    // checked only after the queued messages have been delivered.
    EXPECT_FALSE(dialog->TakeRunning());
    Deliver();
    EXPECT_FALSE(app->Engine()->Playing());
    ASSERT_EQ(ui.messages.size(), 1u);
}
