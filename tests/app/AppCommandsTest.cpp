/*
 * Runs a started application through its commands, keys and dialogs and checks the document, the
 * engine and the notifications that result. Tap listens as a view would and records what is
 * broadcast, in order, so tests can compare whole sequences. A test that opens a dialog passes its
 * script to WhenDialogShows before it runs the command, since the results are checked as soon as
 * the command returns. Tests of play progress set the player's inner state through PlayerWhiteBox
 * and publish it before the application is told to report it.
 */
#include "ApplicationFixture.h"
#include "../midi/PlayerWhiteBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/DataManDispatcher.h"
#include "app/TBPMGadget.h"
#include "app/TLocationGadget.h"
#include "app/TMainFrame.h"
#include "dialogs/TConductorDialog.h"
#include "dialogs/TMIDIOUTDialog.h"
#include "dialogs/TTrackDialog.h"
#include "midi/Player.h"
#include "resources/CommandIds.h"

namespace {
// Attached on construction and made after Start, so what the start-up broadcasts is not recorded.
// Given an application, it also notes the modified flag at the moment each notification arrives.
struct Tap : DataManDispatcher {
    explicit Tap(const TVardelApplication* app = nullptr) : app(app) { Attach(); }
    void Notify(int code, int a, int b) override
    {
        heard.push_back({code, a, b});
        if (app)
            modifiedWhenHeard.push_back(app->document.modified);
    }
    // Returns the recorded notifications whose code is less than the limit, in order. A limit of
    // 256, for example, leaves out the play progress codes 256, 512 and 1280.
    std::vector<std::array<int, 3>> Codes(int below = 0x10000) const
    {
        std::vector<std::array<int, 3>> codes;
        for (const auto& n : heard) {
            if (n[0] < below)
                codes.push_back(n);
        }
        return codes;
    }
    const TVardelApplication* app;
    std::vector<std::array<int, 3>> heard;
    std::vector<bool> modifiedWhenHeard;
};

void Key(QWidget* receiver, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent delivers the key before it returns and does not take ownership, so the event can
    // live on the stack and the effect can be checked on the next line.
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(receiver, &event);
}

// A view that answers "select all".
class SelectAllView : public QWidget, public CommandTarget {
public:
    bool HandlesCommand(int id) const override { return id == Cmd::SelectAll; }
    void DoCommand(int id) override { done.push_back(id); }
    std::vector<int> done;
};
} // namespace

TEST_F(ApplicationTest, ContentNotificationsMarkTheSongModifiedBeforeTheViewsHear)
{
    Start();
    Tap tap(app.get());
    // A play position is no content change, so it must leave the flag alone.
    Broadcast(Notification::PlayPosition, 1, 0);
    EXPECT_FALSE(app->document.modified);
    for (int code : {1, 2, 3, 4}) {
        // The flag is reset and the records are emptied on each round, so that every code has to
        // set the flag by itself and is heard exactly once.
        app->document.modified = false;
        tap.heard.clear();
        tap.modifiedWhenHeard.clear();
        Broadcast(code, -1, 0);
        EXPECT_TRUE(app->document.modified) << code;
        ASSERT_EQ(tap.modifiedWhenHeard.size(), 1u);
        EXPECT_TRUE(tap.modifiedWhenHeard[0]) << code;
    }
    EXPECT_EQ(app->MainWindow()->windowTitle(), QStringLiteral("新規ファイル [Untitled] - Vardel <新規> <変更> "));
}

TEST_F(ApplicationTest, AContentChangeDropsAOneTrackSelectionOnce)
{
    Start();
    ASSERT_TRUE(app->document.edit.SelectIndexRange(2, 0, 1));
    Tap tap;
    Broadcast(Notification::TrackEvents, 2, 0);
    // The dropped selection is announced with 768 before the change itself arrives, so a view
    // handling the change no longer sees the old selection.
    EXPECT_EQ(tap.Codes(), (std::vector<std::array<int, 3>> {{768, -1, 0}, {4, 2, 0}}));
    EXPECT_FALSE(app->document.edit.Selection().active);
    tap.heard.clear();
    // Nothing is selected any more, so the same change now arrives alone.
    Broadcast(Notification::TrackEvents, 2, 0);
    EXPECT_EQ(tap.Codes(), (std::vector<std::array<int, 3>> {{4, 2, 0}}));
}

TEST_F(ApplicationTest, CommandEnablingFollowsTheState)
{
    Start();
    TMainFrame* frame = app->MainWindow();
    EXPECT_FALSE(frame->QueryCommand(Cmd::Undo, frame).enabled);
    EXPECT_FALSE(frame->QueryCommand(Cmd::PlayLoop, frame).enabled);
    EXPECT_TRUE(frame->QueryCommand(Cmd::PlayToggle, frame).enabled);
    EXPECT_EQ(frame->QueryCommand(Cmd::PlayStop, frame).check, CommandEnabler::Check::Unchecked);
    // The views of the View menu exist only once their modules register them.
    EXPECT_FALSE(frame->QueryCommand(Cmd::ViewTrackWindow, frame).enabled);
    EXPECT_FALSE(frame->QueryCommand(Cmd::ViewMonitor, frame).enabled);
    // Edit and insert commands belong to the editing views.
    EXPECT_FALSE(frame->QueryCommand(Cmd::Cut, frame).enabled);
    EXPECT_FALSE(frame->QueryCommand(Cmd::InsertNote, frame).enabled);
    // The commands with no action are still taken.
    EXPECT_TRUE(frame->QueryCommand(Cmd::SetupNone2003, frame).enabled);
    // Help opens the manual.
    EXPECT_TRUE(frame->QueryCommand(Cmd::Help, frame).enabled);

    ASSERT_TRUE(app->document.edit.SelectIndexRange(3, 0, 2));
    EXPECT_TRUE(frame->QueryCommand(Cmd::PlayLoop, frame).enabled);
    app->document.edit.ClearSelection();
    app->document.edit.SelectRange(-1, Position(1, 0), Position(2, 0)); // all tracks: no loop
    EXPECT_FALSE(frame->QueryCommand(Cmd::PlayLoop, frame).enabled);

    app->RegisterView(Cmd::ViewMonitor, QStringLiteral("Monitor"), [](int) { return new QWidget; });
    EXPECT_TRUE(frame->QueryCommand(Cmd::ViewMonitor, frame).enabled);
    EXPECT_TRUE(frame->ExecuteCommand(Cmd::ViewMonitor, frame));
    ASSERT_EQ(frame->Client()->subWindowList().size(), 1);
    EXPECT_EQ(frame->Client()->subWindowList().front()->windowTitle(), QStringLiteral("Monitor"));
    EXPECT_FALSE(frame->Client()->subWindowList().front()->windowIcon().isNull());
}

TEST_F(ApplicationTest, ConductorDialogMakesOneUndoStep)
{
    Start();
    TMainFrame* frame = app->MainWindow();
    // Cancel: nothing committed.
    WhenDialogShows([](QDialog* dialog) { dialog->reject(); });
    app->DoCommand(Cmd::Conductor);
    EXPECT_FALSE(app->document.undo.CanUndo());
    EXPECT_FALSE(app->document.modified);

    WhenDialogShows([](QDialog* dialog) {
        auto* conductor = dynamic_cast<TConductorDialog*>(dialog);
        ASSERT_NE(conductor, nullptr);
        // Replaces the editor of a single entry, so AddEntry gets its values without opening a
        // second dialog.
        conductor->SetEntryEditor([](QWidget*, TimeSignature& entry) {
            entry.measure = 2;
            entry.numerator = 3;
            return true;
        });
        conductor->AddEntry();
        dialog->accept();
    });
    Tap tap;
    app->DoCommand(Cmd::Conductor);
    ASSERT_EQ(app->document.song.conductor.Count(), 3);
    // 1440 ticks for a numerator of 3 are 480 for each beat.
    EXPECT_EQ(app->document.song.conductor.MeasureLength(2), 1440u);
    // The limit keeps play progress out, so the last entry is the one for the conductor change.
    EXPECT_EQ(tap.Codes(256).back(), (std::array<int, 3> {1, 0, 0}));
    EXPECT_TRUE(app->document.modified);
    EXPECT_TRUE(frame->QueryCommand(Cmd::Undo, frame).enabled);

    EXPECT_TRUE(frame->ExecuteCommand(Cmd::Undo, frame));
    // Back from 3 entries to 2, and one undo empties the history: the whole dialog was a single
    // step.
    EXPECT_EQ(app->document.song.conductor.Count(), 2);
    EXPECT_FALSE(frame->QueryCommand(Cmd::Undo, frame).enabled);
    // A new song empties the history.
    WhenDialogShows([](QDialog* dialog) { dialog->accept(); });
    // Accepting without an edit records a step too, which gives the new song something to clear.
    app->DoCommand(Cmd::Conductor);
    EXPECT_TRUE(app->document.undo.CanUndo());
    ui.answers = {MessageAnswer::No};
    app->DoCommand(Cmd::FileNew);
    EXPECT_FALSE(app->document.undo.CanUndo());
}

TEST_F(ApplicationTest, ApplicationKeys)
{
    Start();
    TMainFrame* frame = app->MainWindow();
    Player* player = app->Engine();
    ASSERT_NE(player, nullptr);
    // Where the platform gives no focus, the main window receives the keys itself.
    QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : frame;

    Key(receiver, QEvent::KeyPress, Qt::Key_F9);
    EXPECT_TRUE(player->TimerRunning());
    // F12 is fast only while held: speed 4 on the press, back to 1 on the release.
    Key(receiver, QEvent::KeyPress, Qt::Key_F12);
    EXPECT_EQ(player->Speed(), 4u);
    Key(receiver, QEvent::KeyRelease, Qt::Key_F12);
    EXPECT_EQ(player->Speed(), 1u);
    Key(receiver, QEvent::KeyPress, Qt::Key_F12, Qt::ShiftModifier); // only without modifiers
    EXPECT_EQ(player->Speed(), 1u);
    Key(receiver, QEvent::KeyPress, Qt::Key_F9, Qt::ControlModifier); // not the toggle
    EXPECT_TRUE(player->TimerRunning());
    Key(receiver, QEvent::KeyPress, Qt::Key_F9);
    EXPECT_FALSE(player->TimerRunning());

    // Moves away from the start first, so that the return to 0:0 can be seen.
    player->PlayAtHS(3, 0);
    Key(receiver, QEvent::KeyPress, Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(ViewOf(*player).position, Position(0, 0));
}

TEST_F(ApplicationTest, CtrlAPostsSelectAllToTheFocusedWindow)
{
    Start();
    TMainFrame* frame = app->MainWindow();
    frame->show();
    QApplication::setActiveWindow(frame);
    auto* view = new SelectAllView;
    view->setFocusPolicy(Qt::StrongFocus);
    frame->AddChild(view, QStringLiteral("View"));
    view->setFocus();
    ProcessFor(20);
    QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    Key(receiver, QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(view->done.empty()); // posted, not sent
    ProcessFor(20);
    // Without focus the key went to another widget, so the view can't be expected to have the
    // command.
    if (receiver != view)
        GTEST_SKIP() << "the platform gives no keyboard focus";
    EXPECT_EQ(view->done, std::vector<int> {Cmd::SelectAll});
}

TEST_F(ApplicationTest, PlayProgressReachesTheViews)
{
    Start();
    Player* player = app->Engine();
    Tap tap;
    PlayerWhiteBox::TrackStates(*player)[3].next = 5;
    // The application reads the published state, so a changed field counts only after this call.
    PlayerWhiteBox::Publish(*player);
    app->OnPlayed(3);
    app->OnPlayed(-1);
    PlayerWhiteBox::TrackStates(*player)[4].next = 0;
    PlayerWhiteBox::Publish(*player);
    app->OnPlayed(4);
    // The number sent is one less than next: 5 gives 4. A next of 0 stays 0 and does not become
    // -1, and track -1 is passed on with 0.
    EXPECT_EQ(tap.Codes(), (std::vector<std::array<int, 3>> {{256, 3, 4}, {256, -1, 0}, {256, 4, 0}}));
    // The tool bar's tempo follows the played events.
    PlayerWhiteBox::Tempo(*player) = 96;
    PlayerWhiteBox::Publish(*player);
    app->OnPlayed(3);
    EXPECT_EQ(app->MainWindow()->BPMGadget()->Text(), QStringLiteral("096"));

    // Idle while stopped: every changed track, then the position.
    tap.heard.clear();
    PlayerWhiteBox::TrackStates(*player)[7].changed = true;
    PlayerWhiteBox::TrackStates(*player)[7].next = 2;
    // Sets the position without starting playback, so the idle call below finds the engine
    // stopped.
    player->PlayAtHS(2, 0);
    app->IdleAction(0);
    EXPECT_EQ(tap.Codes(), (std::vector<std::array<int, 3>> {{256, 7, 1}, {512, 2, 0}}));
    EXPECT_FALSE(PlayerWhiteBox::TrackStates(*player)[7].changed.load());
    tap.heard.clear();
    // The changed flag is cleared and the position is the same, so this pass has nothing to
    // report.
    app->IdleAction(1);
    EXPECT_TRUE(tap.heard.empty());

    // While playing, the play position is followed with 1280.
    player->Resume();
    Broadcast(Notification::PlayPosition, 1, 10);
    player->Pause();
    // At least two, since the running engine may add messages of its own; 1280 must come before
    // the position that caused it.
    ASSERT_GE(tap.heard.size(), 2u);
    EXPECT_EQ(tap.heard[0], (std::array<int, 3> {1280, 1, 10}));
    EXPECT_EQ(tap.heard[1], (std::array<int, 3> {512, 1, 10}));
}

TEST_F(ApplicationTest, TrackHeaderChangeStopsAndRewinds)
{
    Start();
    Player* player = app->Engine();
    // Playing from 2:0, so that both the stop and the rewind show.
    player->PlayAtHS(2, 0);
    player->Resume();
    ASSERT_TRUE(player->Playing());
    WhenDialogShows([](QDialog* sheet) {
        auto* page = FindChild<TTrackDialog>(sheet);
        ASSERT_NE(page, nullptr);
        // The stored channel is one below the box index: 5 becomes 4.
        page->ChannelBox()->setCurrentIndex(5);
        sheet->accept();
    });
    app->TrackProperties(2);
    EXPECT_EQ(app->document.song.Track(2).channel, 4);
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(ViewOf(*player).position, Position(0, 0));
    EXPECT_TRUE(app->document.modified);
}

TEST_F(ApplicationTest, SetupWritesTheSettingsHoweverItCloses)
{
    Start();
    // Erased so that finding the key afterwards proves a write, even though the dialog is
    // cancelled.
    store.Erase("PORTA");
    WhenDialogShows([](QDialog* sheet) { sheet->reject(); });
    app->DoCommand(Cmd::Setup);
    EXPECT_TRUE(store.Contains("PORTA"));
    EXPECT_EQ(app->settings.PORTB, -2);

    WhenDialogShows([](QDialog* sheet) {
        auto* page = FindChild<TMIDIOUTDialog>(sheet);
        ASSERT_NE(page, nullptr);
        page->Metronome1()->setText(QStringLiteral("40"));
        page->EchoBack()->setChecked(false);
        sheet->accept();
    });
    app->DoCommand(Cmd::Setup);
    EXPECT_EQ(app->settings.metro1, 40);
    EXPECT_FALSE(app->settings.inthru);
    EXPECT_EQ(store.ReadNumber("metro1"), 40);
    EXPECT_EQ(store.ReadNumber("inthru"), 0);
    EXPECT_TRUE(ui.messages.empty());
    // Setup can replace the engine, so it is fetched again here and must still play the same song
    // object.
    ASSERT_NE(app->Engine(), nullptr);
    EXPECT_EQ(app->Engine()->Song(), &app->document.song);
}

// 終了 closes the main window as its close box does: unsaved changes are asked
// about first (quitting without the question would lose them), and the settings
// are written when it closes.
TEST_F(ApplicationTest, ExitAsksAboutUnsavedChangesBeforeItCloses)
{
    struct Case {
        const char* what;
        bool modified;
        std::vector<MessageAnswer> answers;
        size_t questions;
        bool closes;
    };
    const Case cases[] = {
        {"unchanged song", false, {}, 0, true},
        {"changed, cancelled", true, {MessageAnswer::Cancel}, 1, false},
        {"changed, not saved", true, {MessageAnswer::No}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        app->MainWindow()->show();
        // Goes through a notification rather than setting the flag, as a real edit would.
        if (c.modified)
            Broadcast(Notification::TrackEvents, 1, 0);
        ui.answers.assign(c.answers.begin(), c.answers.end());
        store.Erase("PORTA");
        app->DoCommand(Cmd::Exit);
        EXPECT_EQ(ui.messages.size(), c.questions);
        if (c.questions)
            EXPECT_EQ(ui.messages[0].text, "ファイルが変更されています。セーブしますか。");
        EXPECT_EQ(!app->MainWindow()->isVisible(), c.closes);
        // The key comes back only if the window closed; a cancelled exit does not write the
        // settings.
        EXPECT_EQ(store.Contains("PORTA"), c.closes);
        // Each case needs an application of its own, so this one goes before the next Start.
        app.reset();
    }
}

TEST_F(ApplicationTest, ShutDownWhilePlaying)
{
    Start();
    app->Engine()->Resume();
    ProcessFor(30);
    // Done with the engine still running, so destroying the window has to take the engine down
    // too.
    app->DestroyMainWindow();
    EXPECT_EQ(app->Engine(), nullptr);
    EXPECT_EQ(app->MainWindow(), nullptr);
    app.reset();
    // Handles messages that the player may still have posted, which must not reach the deleted
    // application.
    ProcessFor(20);
}

TEST_F(ApplicationTest, RealtimeRecordingDialogIsMadeOnceAndKept)
{
    Start();
    EXPECT_FALSE(app->ShowRealtimeRecording(3));
    int made = 0;
    std::vector<int> tracks;
    app->RegisterRealtimeRecording({[&](QWidget* parent) {
                                        ++made;
                                        auto* dialog = new QDialog(parent);
                                        return static_cast<QWidget*>(dialog);
                                    },
        [&](QWidget*, int track) { tracks.push_back(track); }});
    EXPECT_TRUE(app->ShowRealtimeRecording(3));
    ASSERT_NE(app->RealtimeRecordingDialog(), nullptr);
    EXPECT_EQ(app->RealtimeRecordingDialog()->parentWidget(), app->MainWindow());
    // Closing only hides the dialog; the next call shows the same one and passes it the new track.
    app->RealtimeRecordingDialog()->close();
    EXPECT_TRUE(app->ShowRealtimeRecording(5));
    EXPECT_TRUE(app->RealtimeRecordingDialog()->isVisible());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(tracks, (std::vector<int> {3, 5}));
}

TEST_F(ApplicationTest, TheEnginesMessagesReachTheViewsWhilePlaying)
{
    Start();
    Tap tap;
    app->Engine()->Resume();
    // The setup events of the new song lie between 0:480 and 0:900.
    auto heard = [&](int code) {
        // For 256 only tracks from 2 on count, so a general -1 message or one for the first two
        // tracks is not enough.
        for (const auto& n : tap.heard) {
            if (n[0] == code && (code != 256 || n[1] >= 2))
                return true;
        }
        return false;
    };
    ProcessUntil([&] { return heard(256) && heard(512) && heard(1280); });
    app->Engine()->Pause();
    // Checked one by one again, so a failure shows which code was missing.
    EXPECT_TRUE(heard(256));
    EXPECT_TRUE(heard(512));
    EXPECT_TRUE(heard(1280));
    EXPECT_NE(app->MainWindow()->LocationGadget()->Text(), QStringLiteral("0000:0000"));
}
