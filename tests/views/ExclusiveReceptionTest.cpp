// Exclusive reception (command 10220) of the track window: a bulk dump that
// arrives while the dialog is open goes into the event list's cursor row.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "TrackWindowFixture.h"
#include "midi/MidiIn2.h"
#include "midi/MidiInputHeader.h"
#include "resources/CommandIds.h"
#include "views/TEventList.h"
#include "views/TExclusiveReceiveDialog.h"

namespace {
// Keeps each notification as a {code, a, b} triple in arrival order, so a test can search them
// after the command has returned.
struct Listener : DataManDispatcher {
    std::vector<std::array<int, 3>> seen;
    Listener() { Attach(); }
    void Notify(int code, int a, int b) override { seen.push_back({code, a, b}); }
};

struct ExclusiveReceptionTest : ::testing::Test {
    FakeHost host;
    MidiIn2 input {nullptr, MidiInOptions {}};
    // Built on `host`, whose `receptionInput` points at `input`, so both must outlive it. TearDown
    // therefore destroys the window while they still exist.
    std::unique_ptr<TTrackWindow> window;

    void SetUp() override
    {
        host.receptionInput = &input;
        host.SetEvents(1, {Note(60, 1920), Note(62, 3840), Note(64, 5760)}, 7680);
        window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->resize(900, 500);
        window->ShowTrack(1);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override { window.reset(); }

    // What the input delivers for one filled exclusive buffer.
    void Dump(std::vector<uint8_t> bytes)
    {
        // The header only borrows the bytes: `bytes` is this call's own copy and dies on return,
        // so the pointer is good for the length of OnLongMsg and no longer. Equal lengths describe
        // a completely filled buffer.
        MidiInputHeader header;
        header.data = bytes.data();
        header.bufferLength = static_cast<uint32_t>(bytes.size());
        header.bytesRecorded = static_cast<uint32_t>(bytes.size());
        input.OnLongMsg(header);
    }
    // Runs the command; `whileOpen` runs inside the dialog, then `button` closes it.
    void Receive(const std::function<void()>& whileOpen, bool ok)
    {
        bool shown = false;
        // DoCommand blocks while the modal dialog is open, so the dialog has to be driven from
        // inside. The zero timer is queued first and fires once the dialog's event loop runs.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TExclusiveReceiveDialog*>(QApplication::activeModalWidget());
            // A fatal assertion leaves just this lambda, not the test. `shown` then stays false
            // and the check after DoCommand fails too.
            ASSERT_NE(dialog, nullptr);
            shown = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ショーエクスクルーシブ受信"));
            EXPECT_TRUE(input.Recording());
            whileOpen();
            QTest::mouseClick(ok ? dialog->OkButton() : dialog->CancelButton(), Qt::LeftButton);
        });
        window->DoCommand(Cmd::ExclusiveReceive);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(input.Recording()) << "both buttons end the recording";
    }
    // Flattens track 1 to (kind, bytes) pairs for comparison as a whole. A note's kind is its note
    // number, and non-exclusive events get empty bytes. Times are left out, so a test that cares
    // about them must check them separately.
    std::vector<std::pair<int, std::vector<uint8_t>>> Events() const
    {
        std::vector<std::pair<int, std::vector<uint8_t>>> all;
        const EventList& events = host.song.Events(1);
        for (int32_t i = 0; i < events.Count(); ++i) {
            const Event* e = events.Get(i);
            std::vector<uint8_t> data;
            if (e->kind == EVENT_EXCLUSIVE)
                data.assign(e->Data().begin(), e->Data().end());
            all.emplace_back(e->kind, data);
        }
        return all;
    }
    bool Enabled() const
    {
        CommandEnabler enabler;
        enabler.id = Cmd::ExclusiveReceive;
        window->EnableCommand(Cmd::ExclusiveReceive, enabler);
        return enabler.enabled;
    }
};
} // namespace

TEST_F(ExclusiveReceptionTest, OkInsertsTheExclusivesAtTheCursorRowInOrderAsOneUndoStep)
{
    window->EventListPane()->GoToEvent(1, 0, false); // the note 62 at 3840
    ASSERT_EQ(window->EventListPane()->CursorEventIndex(), 1);
    Listener listener;
    // One exclusive split over two buffers: the first has F0 but no F7, the second ends in F7
    // without a leading F0. Each buffer is expected to become an event of its own, not to be
    // joined.
    const std::vector<uint8_t> first = {0xF0, 0x41, 0x10, 0x42, 0x12};
    const std::vector<uint8_t> second = {0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    Receive(
        [&] {
            Dump(first);
            // Packed with the status in the low byte: 0x90, note 70 and velocity 100 give
            // 0x644690.
            input.OnShortMsg(0x90 | 70 << 8 | 100 << 16); // not an exclusive: skipped
            Dump(second);
        },
        true);

    // The cursor row's note 62 moves from index 1 to 3, behind both insertions.
    const std::vector<std::pair<int, std::vector<uint8_t>>> expected
        = {{60, {}}, {EVENT_EXCLUSIVE, first}, {EVENT_EXCLUSIVE, second}, {62, {}}, {64, {}}, {EVENT_END, {}}};
    EXPECT_EQ(Events(), expected);
    const EventList& events = host.song.Events(1);
    EXPECT_EQ(events.Get(1)->time, 3840u) << "at the cursor row's time";
    EXPECT_EQ(events.Get(2)->time, 3840u);
    bool told = false;
    for (const auto& seen : listener.seen)
        told |= seen[0] == Notification::TrackEvents && seen[1] == 1;
    EXPECT_TRUE(told) << "announced as a change of the track (which marks the song modified)";
    ASSERT_TRUE(host.history.CanUndo());
    EXPECT_EQ(host.history.Slot(0)->name, "EVENTDELETE");
    host.history.Undo();
    // Three notes plus the end event: both exclusives went with a single Undo.
    EXPECT_EQ(Events().size(), 4u);
    EXPECT_FALSE(host.history.CanUndo()) << "one undo step";
}

TEST_F(ExclusiveReceptionTest, CancelKeepsTheTrack)
{
    window->EventListPane()->GoToEvent(0, 0, false);
    const auto before = Events();
    // A complete message does arrive before Cancel, so an unchanged track shows that it was
    // dropped, not that nothing came in.
    Receive([&] { Dump({0xF0, 0x7E, 0xF7}); }, false);
    EXPECT_EQ(Events(), before);
    EXPECT_FALSE(host.history.CanUndo());
}

TEST_F(ExclusiveReceptionTest, OnlyWithTheEventListShownAndTheInputFree)
{
    EXPECT_TRUE(Enabled());
    ASSERT_TRUE(input.TryClaim()); // a window holds the input for step recording
    EXPECT_FALSE(Enabled());
    // Calls the command directly, past the enabler, to show that it refuses by itself. No timer is
    // set to close a dialog here, so an opened one would block the test.
    window->DoCommand(Cmd::ExclusiveReceive);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Released first, so that the recording alone accounts for the next refusal.
    input.Release();
    input.BeginRecording(nullptr); // a take records from the input
    EXPECT_FALSE(Enabled());
    input.EndRecording();
    window->DoCommand(Cmd::TrackEventList); // the event list hidden
    EXPECT_FALSE(Enabled());
    // The same command toggles the list back. Being enabled again shows that the earlier states
    // left nothing behind, and leaves the null input as the sole cause of the last refusal.
    window->DoCommand(Cmd::TrackEventList);
    EXPECT_TRUE(Enabled());
    host.receptionInput = nullptr;
    EXPECT_FALSE(Enabled());
}
