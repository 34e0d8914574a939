// The piano roll inside a real track window: the window's edit mode, grid,
// message bar and Delete command drive it, and its preview goes to the host.
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "PaneDrivers.h"
#include "TrackWindowFixture.h"
#include "resources/CommandIds.h"
#include "views/PianorollServices.h"
#include "views/TPianorollWindow.h"

using PaneDrivers::DoubleClick;
using PaneDrivers::Drag;

namespace {
struct RollHost : FakeHost, PianorollServices {
    NoteDefaults defaults {77, 0};
    std::vector<std::string> preview;

    PianorollServices* Pianoroll() override { return this; }
    void PlayPreviewNote(int32_t track, int32_t note) override
    {
        preview.push_back("on " + std::to_string(track) + " " + std::to_string(note));
    }
    void StopPreviewNote() override { preview.push_back("off"); }
    const ModuleInformation* TrackModule(int32_t) const override { return nullptr; }
    int EditNote(EventList&, int32_t, QWidget*, const std::function<void()>&) override { return 2; }
    NoteDefaults Defaults() const override { return defaults; }
    void SetDefaultGate(int32_t gate) override { defaults.gate = gate; }
};

struct WindowRoll : ::testing::Test {
    RollHost host;
    std::unique_ptr<TTrackWindow> window;
    TPianorollWindow* roll = nullptr;
    std::vector<uint8_t> saved;

    void Open(const std::vector<Event>& notes)
    {
        host.SetEvents(1, notes, 7680);
        saved = host.Bytes();
        window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->resize(1000, 600);
        window->show();
        window->ShowTrack(1);
        roll = dynamic_cast<TPianorollWindow*>(window->MainPane());
        ASSERT_NE(roll, nullptr);
        roll->grab();
    }
    QPoint At(int32_t x, int32_t row) const
    {
        return QPoint(roll->marginWidth + x,
            roll->headerOffset + (row - roll->VerticalPosition()) * roll->rowHeight + roll->rowHeight / 2);
    }
};
} // namespace

TEST_F(WindowRoll, ADoubleClickInTheWindowCreatesANoteWithTheHostDefaults)
{
    Open({});
    // The window opens in draw mode on the sixteenth grid (120 ticks).
    DoubleClick(roll, At(53, 60));
    const EventList& list = host.song.Events(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0)->kind, 67);
    EXPECT_EQ(list.Get(0)->time, 480u);
    EXPECT_EQ(list.Get(0)->gate, 480);
    EXPECT_EQ(list.Get(0)->value, 77);
    EXPECT_EQ(host.preview, (std::vector<std::string> {"on 1 67", "off"}));
    EXPECT_EQ(window->MessageBar()->text(), QString("  0:530   G 4 [ 67]"));
    host.history.Undo();
    EXPECT_EQ(host.Bytes(), saved);
}

// An erase drag deletes through the window's Delete as one undo step; over
// rows without notes it sends nothing.
TEST_F(WindowRoll, EraseDragsDeleteTheNotesInsideTheRectangle)
{
    Open({Note(67, 0), Note(64, 240), Note(60, 480)});
    window->DoCommand(Cmd::TrackEraseMode);
    Drag(roll, At(0, 60), {At(40, 63), At(70, 63)}); // rows 60-63: notes 67-64 from 0 to 720
    const EventList& list = host.song.Events(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0)->kind, 60);
    EXPECT_FALSE(host.edit.Selection().active);
    host.history.Undo();
    EXPECT_EQ(host.Bytes(), saved);
    Drag(roll, At(0, 52), {At(70, 55)});
    EXPECT_EQ(host.Bytes(), saved);
    EXPECT_TRUE(host.history.CanRedo()); // no new record replaced the redo
}
