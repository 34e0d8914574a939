// Step recording in the track window: the step window opened with command
// 5200, chords played on the MIDI keyboard (delivered as the main window
// forwards them), the UM_STEP actions and the input given back.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "TrackWindowFixture.h"
#include "base/MessageQueue.h"
#include "base/MessageTarget.h"
#include "resources/CommandIds.h"
#include "views/TStepInputDialog.h"
#include "views/TrackWindowStepRecording.h"

namespace {
constexpr int Eighth = 8; // "L8 8分音符", 24/48 of a quarter

struct StepRecordingTest : ::testing::Test {
    FakeHost host;
    std::unique_ptr<TTrackWindow> window;

    void SetUp() override
    {
        host.SetEvents(1, {}, 4 * 1920);
        window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->ShowTrack(1);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override { window.reset(); }

    TrackWindowStepRecording& Step() const { return *window->StepRecording(); }
    TStepInputDialog& Dialog() const { return *Step().Dialog(); }
    QAction* StepButton() const { return window->ToolAction(Cmd::StepRecord); }
    void Open()
    {
        StepButton()->trigger();
        ASSERT_TRUE(Step().IsOpen());
    }
    // What the main window does with an input message: post it to the holder.
    void Input(uint32_t message)
    {
        ASSERT_NE(host.inputWindow, nullptr);
        host.inputWindow->Post(UM_MIDI_INPUT, 0, static_cast<intptr_t>(message));
    }
    void On(int key, int velocity = 100, int channel = 0) { Input(0x90u | channel | key << 8 | velocity << 16); }
    void Off(int key, int channel = 0) { Input(0x80u | channel | key << 8); }
    // The input's messages, then the UM_STEP messages their delivery posts.
    static void Deliver()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }
    // The notes of track 1 as (time, key, gate, velocity).
    std::vector<std::array<int, 4>> Notes() const
    {
        std::vector<std::array<int, 4>> notes;
        const EventList& events = host.song.Events(1);
        for (int32_t i = 0; i < events.Count(); ++i) {
            const Event* e = events.Get(i);
            if (IsNoteKind(e->kind))
                notes.push_back({static_cast<int>(e->time), e->kind, e->gate, e->value});
        }
        return notes;
    }
    std::string Location() const { return Dialog().LocationField()->text().toStdString(); }
};
} // namespace

TEST_F(StepRecordingTest, OpensWithItsDefaultsAndGivesTheInputBackOnClose)
{
    EXPECT_FALSE(Dialog().isVisible());
    ASSERT_TRUE(StepButton()->isEnabled());
    host.edit.SetEditCursor(Position(2, 480));
    Open();
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().windowTitle(), QStringLiteral("Step Recording"));
    EXPECT_EQ(host.inputWindow, &Step().Target());
    EXPECT_TRUE(StepButton()->isChecked());
    EXPECT_EQ(Dialog().StepList()->count(), 16);
    EXPECT_EQ(Dialog().StepList()->currentText(), QStringLiteral("L4 ４分音符"));
    EXPECT_EQ(Dialog().DurationField()->text(), QStringLiteral("80"));
    EXPECT_EQ(Location(), "   2:0480");

    QTest::mouseClick(Dialog().Button(TStepInputDialog::CloseId), Qt::LeftButton);
    EXPECT_FALSE(Step().IsOpen());
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(host.inputWindow, nullptr);
    EXPECT_FALSE(StepButton()->isChecked());
    EXPECT_TRUE(StepButton()->isEnabled());

    Open();
    QTest::keyClick(&Dialog(), Qt::Key_Escape);
    EXPECT_FALSE(Step().IsOpen());
    EXPECT_EQ(host.inputWindow, nullptr);
}

TEST_F(StepRecordingTest, RefusedWhileAnotherWindowHoldsTheInput)
{
    MessageQueue other;
    ASSERT_TRUE(host.SetInputWindow(&other));
    window->DoCommand(Cmd::TrackNext); // any command refreshes the tool bar
    window->DoCommand(Cmd::TrackPrevious);
    EXPECT_FALSE(StepButton()->isEnabled());
    window->DoCommand(Cmd::StepRecord);
    EXPECT_FALSE(Step().IsOpen());
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(host.inputWindow, &other) << "the holder keeps the input";
}

TEST_F(StepRecordingTest, ChordsBecomeNotesAtTheCursorOneUndoStepEach)
{
    host.edit.SetEditCursor(Position(1, 0));
    Open();
    Dialog().StepList()->setCurrentIndex(Eighth);
    // 60, 64, 67 down; 64 and 67 up; 69 down; 60 and 69 up: one chord of four.
    On(60, 90);
    On(64, 91, 3); // the channel plays no part
    On(67, 92);
    Off(64);
    Off(67, 5);
    On(69, 93);
    Off(60);
    Deliver();
    EXPECT_TRUE(Notes().empty()) << "69 is still held";
    Input(0x90u | 69u << 8); // a note-on of velocity 0 releases too
    Deliver();
    const std::vector<std::array<int, 4>> chord
        = {{1920, 60, 192, 90}, {1920, 64, 192, 91}, {1920, 67, 192, 92}, {1920, 69, 192, 93}};
    EXPECT_EQ(Notes(), chord) << "at the cursor, in the order first pressed, gate 240 * 80%";
    EXPECT_EQ(host.edit.EditCursor(), Position(1, 240));
    EXPECT_EQ(Location(), "   1:0240");

    // A key pressed twice is stored once and needs two releases.
    On(72, 100);
    On(72, 110);
    Off(72);
    Deliver();
    EXPECT_EQ(Notes().size(), 4u);
    Off(72);
    Deliver();
    ASSERT_EQ(Notes().size(), 5u);
    EXPECT_EQ(Notes().back(), (std::array<int, 4> {1920 + 240, 72, 192, 100}));
    EXPECT_EQ(host.edit.EditCursor(), Position(1, 480));

    host.history.Undo();
    EXPECT_EQ(Notes(), chord);
    host.history.Undo();
    EXPECT_TRUE(Notes().empty());
    EXPECT_FALSE(host.history.CanUndo()) << "two chords, two undo steps";
}

TEST_F(StepRecordingTest, BackAdvanceAndAStrayRelease)
{
    Open();
    Dialog().StepList()->setCurrentIndex(Eighth);
    QTest::mouseClick(Dialog().Button(TStepInputDialog::BackId), Qt::LeftButton);
    Deliver();
    EXPECT_EQ(host.edit.EditCursor(), Position(0, 0)) << "Back at 0:0 stays there";
    EXPECT_EQ(Location(), "   0:0000");
    for (int i = 0; i < 9; ++i)
        QTest::mouseClick(Dialog().Button(TStepInputDialog::AdvanceId), Qt::LeftButton);
    Deliver();
    EXPECT_EQ(host.edit.EditCursor(), Position(1, 240)) << "nine eighths: one measure of 0 and one step";
    QTest::mouseClick(Dialog().Button(TStepInputDialog::BackId), Qt::LeftButton);
    Deliver();
    EXPECT_EQ(host.edit.EditCursor(), Position(1, 0));

    // A release of a key pressed before the window opened: an empty chord.
    Off(55);
    Deliver();
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(host.edit.EditCursor(), Position(1, 240));
    EXPECT_FALSE(host.history.CanUndo()) << "nothing to undo for an empty chord";
}

TEST_F(StepRecordingTest, GateFollowsDurationWithoutWrapping)
{
    struct Case {
        int32_t step;
        const char* duration;
        int32_t gate;
    };
    const Case cases[] = {
        {240, "80", 192}, {480, "100", 480}, {240, "-20", 0}, // a negative Duration counts as 0
        {240, "abc", 0},                                      // not a number
        {1920, "5000", 65535},                                // 96,000 ticks hold at the longest gate
        {1920, "99999999999999", 65535}, {7, "50", 3},        // truncating
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStepInputDialog::GateTicks(c.step, QString::fromLatin1(c.duration)), c.gate) << c.duration;

    // Through the window: a long step and a huge Duration give the longest gate.
    Open();
    Dialog().StepList()->setCurrentIndex(0); // "L1 全音符", 1920 ticks
    Dialog().DurationField()->setText(QStringLiteral("4000"));
    On(61);
    Off(61);
    Deliver();
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0][2], 65535);
}

TEST_F(StepRecordingTest, InputArrivingAfterTheWindowClosedIsDropped)
{
    Open();
    MessageTarget& target = Step().Target();
    target.Post(UM_MIDI_INPUT, 0, 0x90 | 60 << 8 | 100 << 16);
    target.Post(UM_MIDI_INPUT, 0, 0x80 | 60 << 8);
    window->DoCommand(Cmd::StepRecord); // closes before the queue is delivered
    EXPECT_FALSE(Step().IsOpen());
    EXPECT_EQ(host.inputWindow, nullptr);
    Deliver();
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(host.edit.EditCursor(), Position(0, 0));

    // A window destroyed with messages still queued gives the input back and
    // the messages go with it.
    Open();
    Step().Target().Post(UM_MIDI_INPUT, 0, 0x90 | 62 << 8 | 100 << 16);
    Step().Target().Post(UM_STEP, static_cast<uintptr_t>(-3), 0);
    window.reset();
    EXPECT_EQ(host.inputWindow, nullptr);
    Deliver();
    EXPECT_TRUE(Notes().empty());
}

TEST_F(StepRecordingTest, AChordAtAndPastTheTrackEndUndoesAndRedoes)
{
    // The track ends at 4:0; chords there and one measure later.
    for (const Position& at : {Position(4, 0), Position(5, 0)}) {
        host.edit.SetEditCursor(at);
        if (!Step().IsOpen())
            Open();
        const auto before = host.song.Events(1).Count();
        On(48, 70);
        On(52, 71);
        Off(48);
        Off(52);
        Deliver();
        const EventList& events = host.song.Events(1);
        ASSERT_EQ(events.Count(), before + 2);
        EXPECT_EQ(events.Get(events.Count() - 1)->kind, EVENT_END) << "the end stays last";
        const uint32_t time = static_cast<uint32_t>(host.song.conductor.PositionToTicks(at));
        EXPECT_EQ(events.Get(events.Count() - 3)->kind, 48);
        EXPECT_EQ(events.Get(events.Count() - 3)->time, time);
        EXPECT_EQ(events.Get(events.Count() - 2)->kind, 52);
        EXPECT_GE(events.Get(events.Count() - 1)->time, time);
        host.history.Undo();
        EXPECT_EQ(host.song.Events(1).Count(), before);
        host.history.Redo();
        EXPECT_EQ(host.song.Events(1).Count(), before + 2);
        EXPECT_EQ(host.song.Events(1).Get(before - 1)->kind, 48);
    }
}
