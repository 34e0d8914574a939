/*
 * Drives a real main frame against a fake application that answers from plain fields and records
 * what it is told. Commands enter through ExecuteCommand or a triggered action and travel from the
 * focused widget up to a view and then to the owner; the tests read the recorded lists to see who
 * took them. Timers, posted messages and window changes need the event loop, so such tests call
 * ProcessFor before they check. Each test declares the owner before the frame, which keeps the
 * owner alive until the frame has been destroyed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <array>
#include <set>
#include <thread>

#include "app/DataManDispatcher.h"
#include "app/FrameOwner.h"
#include "app/QtMessageTarget.h"
#include "app/TLocationGadget.h"
#include "app/TMainFrame.h"
#include "base/MessageQueue.h"
#include "resources/CommandIds.h"

namespace {
// The application side of the frame, answering from fields.
class FakeOwner : public FrameOwner {
public:
    // An id outside the set is one the application does not know, which differs from an id it
    // knows but has disabled.
    bool HandlesCommand(int id) const override { return handled.count(id) != 0; }
    void DoCommand(int id) override { done.push_back(id); }
    // Touches the enabler only for listed ids; for the others the state the frame passed in
    // stands.
    void EnableCommand(int id, CommandEnabler& enabler) override
    {
        if (disabled.count(id))
            enabler.Enable(false);
        if (checked.count(id))
            enabler.SetCheck(true);
    }
    bool IsPlaying() const override { return playing; }
    void PlayPosition(int& m, int& t) const override
    {
        m = measure;
        t = tick;
    }
    int Tempo() const override { return 120; }
    void OnPlayed(intptr_t track) override { played.push_back(track); }
    MessageTarget* InputWindow() const override { return input; }
    std::vector<std::string> HistoryEntries() const override { return history; }
    bool CanClose() override { return allowClose; }
    void FilesDropped(const std::vector<std::string>& paths) override { dropped = paths; }
    void IdleAction(int) override { ++idles; }
    // On false the caller's array is left untouched.
    bool ReadFrameRect(int32_t r[4]) override
    {
        if (!hasRect)
            return false;
        std::copy(rect, rect + 4, r);
        return true;
    }
    // Also sets hasRect, so a later read returns what was written here.
    void WriteFrameRect(const int32_t r[4]) override
    {
        std::copy(r, r + 4, rect);
        hasRect = true;
        ++rectWrites;
    }

    // PlayLoop is handled by FakeView as well, so the list that records it shows which of the two
    // the route reached first.
    std::set<int> handled {Cmd::FileOpen, Cmd::PlayStop, Cmd::PlayLoop};
    std::set<int> disabled;
    std::set<int> checked;
    std::vector<int> done;
    bool playing = false;
    int measure = 0, tick = 0;
    std::vector<intptr_t> played;
    MessageTarget* input = nullptr;
    // Ten empty slots; an empty one gets no menu item.
    std::vector<std::string> history = std::vector<std::string>(10);
    bool allowClose = true;
    std::vector<std::string> dropped;
    int idles = 0;
    bool hasRect = false;
    int32_t rect[4] = {};
    int rectWrites = 0;
};

// A view that takes some commands while it (or a child of it) has the focus.
class FakeView : public QWidget, public CommandTarget {
public:
    // The focus goes to a plain child widget that handles no commands, so the frame has to climb
    // from it to this view. The child is owned by the view through its Qt parent.
    FakeView()
    {
        auto* layout = new QVBoxLayout(this);
        inner = new QWidget(this);
        inner->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(inner);
    }
    bool HandlesCommand(int id) const override { return id == Cmd::PlayLoop || id == Cmd::Cut; }
    void DoCommand(int id) override { done.push_back(id); }
    // Cut follows cutEnabled, which starts as false, while PlayLoop is shown checked. The owner
    // checks nothing by default, so that mark can be traced to the view.
    void EnableCommand(int id, CommandEnabler& enabler) override
    {
        if (id == Cmd::Cut)
            enabler.Enable(cutEnabled);
        if (id == Cmd::PlayLoop)
            enabler.SetCheck(true);
    }
    QWidget* inner;
    std::vector<int> done;
    bool cutEnabled = false;
};

// Keeps running the event loop until the whole time has passed, even when nothing is pending, so
// that timers get their chance to fire. Each round is limited to 5 ms.
void ProcessFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Menu items carry their command id as action data. Separators are skipped because their empty
// data converts to 0. Submenus are not searched, and null means the menu has no such item.
QAction* FindAction(QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

// Hears nothing until Attach() is called.
struct Recorder : DataManDispatcher {
    void Notify(int code, int a, int b) override { heard.push_back({code, a, b}); }
    std::vector<std::array<int, 3>> heard;
};
} // namespace

TEST(MainFrame, CommandsGoToTheFocusedViewThenToTheApplication)
{
    FakeOwner owner;
    TMainFrame frame(owner);
    auto* view = new FakeView;
    frame.AddChild(view, QStringLiteral("View"));
    // The second argument is where the route starts; passing it directly makes the test
    // independent of the real keyboard focus.
    EXPECT_TRUE(frame.ExecuteCommand(Cmd::PlayLoop, view->inner));
    EXPECT_EQ(view->done, std::vector<int> {Cmd::PlayLoop});
    EXPECT_TRUE(owner.done.empty());
    // Without the view on the route the application's table takes it.
    EXPECT_TRUE(frame.ExecuteCommand(Cmd::PlayLoop, &frame));
    EXPECT_EQ(owner.done, std::vector<int> {Cmd::PlayLoop});
    // The view has the handler but disables it: the command is not run and
    // does not fall through to the application.
    EXPECT_FALSE(frame.ExecuteCommand(Cmd::Cut, view->inner));
    // The query has to agree with the execution: the same disabled handler is found and reported.
    EXPECT_FALSE(frame.QueryCommand(Cmd::Cut, view->inner).enabled);
    view->cutEnabled = true;
    EXPECT_TRUE(frame.QueryCommand(Cmd::Cut, view->inner).enabled);
    // Nobody handles it: disabled.
    EXPECT_FALSE(frame.ExecuteCommand(Cmd::Transpose, view->inner));
    EXPECT_FALSE(frame.QueryCommand(Cmd::Transpose, view->inner).enabled);
}

TEST(MainFrame, MenuEnablingAndCheckMarksFollowTheRoute)
{
    FakeOwner owner;
    owner.checked.insert(Cmd::PlayStop);
    TMainFrame frame(owner);
    // Popups are fetched by position: in these tests 0 holds the file commands, 4 the play
    // commands and 5 the window commands.
    QMenu* play = frame.Popup(4);
    frame.UpdateMenu(play);
    QAction* playStop = FindAction(play, Cmd::PlayStop);
    QAction* loop = FindAction(play, Cmd::PlayLoop);
    QAction* solo = FindAction(play, Cmd::Solo);
    // The actions are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(playStop && loop && solo);
    EXPECT_TRUE(playStop->isEnabled());
    EXPECT_TRUE(playStop->isChecked());
    EXPECT_TRUE(loop->isEnabled());
    EXPECT_FALSE(loop->isChecked());
    EXPECT_FALSE(solo->isEnabled()); // only a track window handles it
    owner.disabled.insert(Cmd::PlayLoop);
    // Enabled states are taken when the menu is updated, so a change in the owner shows only after
    // another update.
    frame.UpdateMenu(play);
    EXPECT_FALSE(loop->isEnabled());
    // The window commands need a child window.
    QMenu* window = frame.Popup(5);
    frame.UpdateMenu(window);
    EXPECT_FALSE(FindAction(window, Cmd::WindowCascade)->isEnabled());
}

TEST(MainFrame, FocusedViewTakesMenuCommands)
{
    FakeOwner owner;
    TMainFrame frame(owner);
    frame.show();
    // A widget gets the keyboard focus only in a shown and active window, and some platforms grant
    // neither; the check below skips the test there.
    QApplication::setActiveWindow(&frame);
    auto* view = new FakeView;
    frame.AddChild(view, QStringLiteral("View"));
    view->inner->setFocus();
    ProcessFor(20);
    if (QApplication::focusWidget() != view->inner)
        GTEST_SKIP() << "the platform gives no keyboard focus";
    frame.Action(Cmd::PlayLoop)->trigger();
    EXPECT_EQ(view->done, std::vector<int> {Cmd::PlayLoop});
    // The owner handles PlayLoop too, so its empty list proves that the view came first.
    EXPECT_TRUE(owner.done.empty());
    frame.UpdateMenu(frame.Popup(4));
    EXPECT_TRUE(frame.Action(Cmd::PlayLoop)->isChecked());
}

// A maximised child would make Qt append " - [child]" to the caption (with two
// spaces after our trailing one): the caption stays as the application built
// it, maximised, restored and retitled alike.
TEST(MainFrame, CaptionStaysTheBuiltOneWhileAChildIsMaximised)
{
    FakeOwner owner;
    TMainFrame frame(owner);
    frame.resize(800, 500);
    frame.show();
    const QString caption = QStringLiteral("新規ファイル [Untitled] - Vardel <新規> ");
    frame.SetTitle(caption);
    QMdiSubWindow* child = frame.AddChild(new FakeView, QStringLiteral("演奏モニタ"));
    child->showMaximized();
    // Lets Qt deliver the events of the state change, which is when it could alter the caption.
    ProcessFor(10);
    EXPECT_EQ(frame.windowTitle(), caption);
    const QString changed = QStringLiteral("a.VDL [Song] - Vardel <変更> ");
    frame.SetTitle(changed);
    // Retitling a maximised child is another moment at which Qt would recompute the frame's
    // caption.
    child->widget()->setWindowTitle(QStringLiteral("Monitor"));
    ProcessFor(10);
    EXPECT_EQ(frame.windowTitle(), changed);
    child->showNormal();
    ProcessFor(10);
    EXPECT_EQ(frame.windowTitle(), changed);
}

TEST(MainFrame, CloseAllChildrenLeavesTheApplicationAlone)
{
    FakeOwner owner;
    TMainFrame frame(owner);
    frame.AddChild(new FakeView, QStringLiteral("A"));
    frame.AddChild(new FakeView, QStringLiteral("B"));
    // Neither window command is in the owner's handled set, so a true result means the frame ran
    // it itself.
    EXPECT_TRUE(frame.ExecuteCommand(Cmd::WindowTileSideBySide, &frame));
    EXPECT_TRUE(frame.ExecuteCommand(Cmd::WindowCloseAll, &frame));
    ProcessFor(10);
    EXPECT_TRUE(frame.Client()->subWindowList().isEmpty());
    EXPECT_TRUE(owner.done.empty());
}

TEST(MainFrame, HistoryItemsAreRebuiltFromTheHistory)
{
    FakeOwner owner;
    // Slot 1 stays empty to show that a gap does not renumber the items behind it.
    owner.history[0] = "/songs/a.VDL";
    owner.history[2] = "/songs/c.mid";
    owner.history[3] = "/songs/R&B.mid";
    TMainFrame frame(owner);
    frame.RebuildHistoryItems();
    QMenu* file = frame.Popup(0);
    QAction* first = FindAction(file, Cmd::HistoryFirst);
    QAction* third = FindAction(file, Cmd::HistoryFirst + 2);
    ASSERT_TRUE(first && third);
    // Both the id and the digit come from the slot: slot 2 becomes HistoryFirst + 2 with the text
    // "&2./songs/c.mid".
    EXPECT_EQ(first->text(), QStringLiteral("&0./songs/a.VDL"));
    EXPECT_EQ(third->text(), QStringLiteral("&2./songs/c.mid"));
    EXPECT_EQ(FindAction(file, Cmd::HistoryFirst + 1), nullptr);
    // An ampersand in a path is doubled, since Qt would otherwise take it as the mark of a
    // shortcut letter.
    EXPECT_EQ(FindAction(file, Cmd::HistoryFirst + 3)->text(), QStringLiteral("&3./songs/R&&B.mid"));
    // They follow the last separator after the exit item.
    QList<QAction*> actions = file->actions();
    int exit = actions.indexOf(FindAction(file, Cmd::Exit));
    EXPECT_TRUE(actions[exit + 1]->isSeparator());
    EXPECT_EQ(actions[exit + 2], first);
    owner.history[0].clear();
    // The rebuild has to remove the item of the emptied slot 0 and leave slot 2 under its old
    // number.
    frame.RebuildHistoryItems();
    EXPECT_EQ(FindAction(file, Cmd::HistoryFirst), nullptr);
    EXPECT_NE(FindAction(file, Cmd::HistoryFirst + 2), nullptr);
}

TEST(MainFrame, ThreadMessagesAreForwarded)
{
    FakeOwner owner;
    MessageQueue inputWindow;
    TMainFrame frame(owner);
    QtMessageTarget target(&frame);
    std::thread poster([&] {
        target.Post(UM_PLAYED, 5, 0);
        target.Post(UM_MIDI_INPUT, 0, 0x403C90); // dropped: no input window yet
    });
    // Joined first, so both messages are already posted when the event loop runs. Delivery waits
    // for ProcessFor on this thread.
    poster.join();
    ProcessFor(10);
    EXPECT_EQ(owner.played, std::vector<intptr_t> {5});
    owner.input = &inputWindow;
    // The payload differs from the dropped one, so the checks can tell that the earlier message
    // was not kept and delivered late.
    target.Post(UM_MIDI_INPUT, 0, 0x7F3C90);
    ProcessFor(10);
    std::optional<MessageQueue::Message> message = inputWindow.Take();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, UM_MIDI_INPUT);
    EXPECT_EQ(message->lParam, 0x7F3C90);
    EXPECT_EQ(inputWindow.Size(), 0u);
}

TEST(MainFrame, PositionTimerBroadcastsWhilePlaying)
{
    FakeOwner owner;
    TMainFrame frame(owner);
    Recorder recorder;
    recorder.Attach();
    // Long enough for the timer to fire, so the silence comes from the owner not playing.
    ProcessFor(120);
    EXPECT_TRUE(recorder.heard.empty());
    owner.playing = true;
    owner.measure = 3;
    owner.tick = 240;
    ProcessFor(200);
    ASSERT_FALSE(recorder.heard.empty());
    // The timer may have fired several times in 200 ms, so only the first notification is
    // compared: code 512 with the measure and the tick.
    EXPECT_EQ(recorder.heard.front(), (std::array<int, 3> {512, 3, 240}));
    // Both numbers are padded to four digits: measure 3 and tick 240 give "0003:0240".
    EXPECT_EQ(frame.LocationGadget()->Text(), QStringLiteral("0003:0240"));
}

TEST(MainFrame, FrameRectIsRestoredAndWrittenOnce)
{
    FakeOwner owner;
    owner.hasRect = true;
    int32_t stored[4] = {40, 50, 640, 480};
    std::copy(stored, stored + 4, owner.rect);
    {
        // The inner scope destroys the frame before the checks. By then exactly one write must
        // have happened, holding the last geometry and not the restored one.
        TMainFrame frame(owner);
        frame.RestoreFrameRect();
        // The four stored numbers are left, top, width and height.
        EXPECT_EQ(frame.geometry(), QRect(40, 50, 640, 480));
        frame.setGeometry(10, 20, 700, 500);
    }
    EXPECT_EQ(owner.rectWrites, 1);
    EXPECT_EQ(std::vector<int32_t>(owner.rect, owner.rect + 4), (std::vector<int32_t> {10, 20, 700, 500}));
}

TEST(MainFrame, EveryDroppedItemCounts)
{
    // Drops reach a window only inside a real drag; the handler is called directly.
    struct DropFrame : TMainFrame {
        using TMainFrame::dropEvent;
        using TMainFrame::TMainFrame;
    };
    FakeOwner owner;
    DropFrame frame(owner);
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/songs/a.VDL")), QUrl(QStringLiteral("http://example.com/b.mid"))});
    // The event keeps only a pointer to the data, so the data must outlive it, and the second drop
    // gets an event of its own.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    frame.dropEvent(&drop);
    // The web address is not a local file but still counts as an item.
    EXPECT_EQ(owner.dropped.size(), 2u);
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/songs/a.VDL"))});
    QDropEvent single(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    frame.dropEvent(&single);
    EXPECT_EQ(owner.dropped, std::vector<std::string> {"/songs/a.VDL"});
}

TEST(MainFrame, CloseAsksTheApplication)
{
    FakeOwner owner;
    TMainFrame frame(owner);
    frame.show();
    owner.allowClose = false;
    // close() returns false when the close event is refused, and the window then stays visible.
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    owner.allowClose = true;
    EXPECT_TRUE(frame.close());
}
