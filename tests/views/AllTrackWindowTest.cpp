// The track list's overview pane in a list-mode track window: its rows and
// labels, the miniature of every track, which notifications repaint it, the
// whole-song undo of its edits, and the track menu of its margin.
#include <QPainter>
#include <QTest>
#include <array>
#include <functional>
#include <gtest/gtest.h>

#include "PopupMenuAnswer.h"
#include "TextRecorder.h"
#include "TrackWindowFixture.h"
#include "resources/CommandIds.h"
#include "views/TAllTrackWindow.h"
#include "views/TLocationAllHeader.h"

namespace {
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor LightRed(255, 224, 224);
const QColor LightGrey(224, 224, 224);
const QColor LightGreen(224, 255, 224);

struct Told : DataManDispatcher {
    std::vector<std::array<int, 3>> seen;
    Told() { Attach(); }
    void Notify(int code, int a, int b) override { seen.push_back({code, a, b}); }
    bool Saw(int code, int a, int b) const
    {
        return std::find(seen.begin(), seen.end(), std::array<int, 3> {code, a, b}) != seen.end();
    }
};

struct AllTrackWindowTest : ::testing::Test {
    FakeHost host;
    std::unique_ptr<TTrackWindow> window;

    void SetUp() override { Open(); }
    void Open(int height = 700)
    {
        window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::List);
        window->resize(1000, height);
        window->show();
        window->ShowTrack(0);
        QApplication::processEvents();
    }
    TAllTrackWindow* Pane() { return static_cast<TAllTrackWindow*>(window->MainPane()); }
    // Client point of content x and y (y within the rows, 0 at the top of row 0).
    QPoint Client(int x, int y)
    {
        TAllTrackWindow* pane = Pane();
        return QPoint(pane->marginWidth + x, pane->headerOffset - pane->VerticalPosition() * pane->rowHeight + y);
    }
    QImage Picture() { return Pane()->grab().toImage(); }
    QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(Client(x, y)); }
    // The labels PaintGrid draws, by the row their base line lies in.
    QStringList LabelsOfRow(int row)
    {
        TAllTrackWindow* pane = Pane();
        TextRecorder recorder(pane->size());
        QPainter painter(&recorder);
        painter.translate(Client(0, 0));
        pane->PaintGrid(painter);
        painter.end();
        const int top = Client(0, row * pane->rowHeight).y();
        return recorder.TextsBetween(top, top + pane->rowHeight);
    }
};
} // namespace

TEST_F(AllTrackWindowTest, TheListModePaneStartsWithItsOwnSettings)
{
    TAllTrackWindow* pane = Pane();
    EXPECT_TRUE(pane->doubleBuffered);
    EXPECT_EQ(pane->marginWidth, 180);
    EXPECT_EQ(pane->rowHeight, 24);
    EXPECT_EQ(pane->maxRowHeight, 48);
    EXPECT_EQ(pane->zoom, 12) << "the track window's list zoom";
    EXPECT_TRUE(pane->keepRows);
    EXPECT_FALSE(pane->allRowsOverlay);
    EXPECT_EQ(pane->rowCount, 19);
    ASSERT_TRUE(qobject_cast<TLocationAllHeader*>(pane->Header()));
    EXPECT_TRUE(static_cast<TLocationHeader*>(pane->Header())->TwoRows());
    EXPECT_EQ(pane->Header()->track, -1);
    // The corner buttons step the height up to 48.
    for (int i = 0; i < 30; ++i)
        pane->DoCommand(TInputWindowBase::RowHeightUp);
    EXPECT_EQ(pane->rowHeight, 48);
}

TEST_F(AllTrackWindowTest, ANewSongShowsEveryTrackOverItsPortAndChannelAndTheEndRow)
{
    EXPECT_EQ(LabelsOfRow(0), QStringList({"Conductor Track", "A01"}));
    EXPECT_EQ(LabelsOfRow(2), QStringList({"CH #1", "A01"}));
    EXPECT_EQ(LabelsOfRow(11), QStringList({"CH #10 (Rhythm channel)", "A10"}));
    EXPECT_EQ(LabelsOfRow(17), QStringList({"CH #16", "A16"}));
    EXPECT_EQ(LabelsOfRow(18), QStringList({"End of tracks"}));
    host.song.Track(4).channel = 255;
    host.song.Track(5).port = 3;
    host.song.Track(5).channel = 9;
    Broadcast(Notification::TrackHeader, -1, 0);
    EXPECT_EQ(LabelsOfRow(4), QStringList({"CH #3", "---"}));
    EXPECT_EQ(LabelsOfRow(5), QStringList({"CH #4", "D10"}));

    // Rows of 22 pixels or less show the name line only.
    Pane()->DoCommand(TInputWindowBase::RowHeightDown);
    ASSERT_EQ(Pane()->rowHeight, 22);
    EXPECT_EQ(LabelsOfRow(2), QStringList({"CH #1"}));
    EXPECT_EQ(LabelsOfRow(18), QStringList({"End of tracks"}));
}

TEST_F(AllTrackWindowTest, RowsAlternateAndTheBoundTracksLabelIsLightRed)
{
    window->ShowTrack(3);
    QApplication::processEvents();
    const QImage image = Picture();
    struct Case {
        int row;
        QColor label;
        QColor content;
    };
    const Case cases[] = {{0, Qt::white, Qt::white}, {1, LightGrey, LightGreen}, {2, Qt::white, Qt::white},
        {3, LightRed, LightGreen}, {18, Qt::white, Qt::white}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int y = c.row * 24;
        EXPECT_EQ(Pixel(image, -2, y + 1), c.label) << "name line";
        EXPECT_EQ(Pixel(image, -2, y + 13), c.label) << "port line";
        EXPECT_EQ(Pixel(image, 30, y + 1), c.content);
        EXPECT_EQ(Pixel(image, 30, y + 23), QColor(Qt::black)) << "the line under the row";
    }
    // Binding another track moves the highlight; the ruler stays on all tracks
    // and the left edge stays where it is.
    window->ScrollAll(Position(3, 0), false);
    window->ShowTrack(5);
    QApplication::processEvents();
    const QImage moved = Picture();
    EXPECT_EQ(Pixel(moved, -2, 3 * 24 + 1), LightGrey);
    EXPECT_EQ(Pixel(moved, -2, 5 * 24 + 1), LightRed);
    EXPECT_EQ(Pane()->Header()->track, -1);
    EXPECT_EQ(Pane()->leftEdge, Position(3, 0));
    EXPECT_EQ(Pane()->track, 5);
}

TEST_F(AllTrackWindowTest, TheMiniatureDrawsNotesAtTheirPitchAndControlsFromTheirOffsetLine)
{
    // Pan as a module defines it: display -64..63, stored raw = display + 64.
    host.controls.controls[10] = {-64, 63, 64};
    host.controls.controls[20] = {5, 5, 0}; // a control without a range
    const uint32_t m2 = 2 * 1920;           // measure 2; at zoom 12 one pixel is 40 ticks
    host.SetEvents(4,
        {Note(127, m2, 0), Note(0, m2 + 400, 480), Event(EVENT_CC, 10, m2 + 800, 0, 64),
            Event(EVENT_CC, 10, m2 + 1200, 0, 127), Event(EVENT_CC, 10, m2 + 1210, 0, 0),
            Event(EVENT_CC, 20, m2 + 1600, 0, 127)},
        m2 + 1920);
    Broadcast(Notification::Song, 0, 0);
    QApplication::processEvents();
    const QImage image = Picture();
    const int y0 = 4 * 24 + 2;
    const int x = 96; // measure 2
    // Note 127 with gate 0: one pixel at the top of the row.
    EXPECT_EQ(Pixel(image, x, y0), Red);
    EXPECT_NE(Pixel(image, x + 1, y0), Red);
    EXPECT_NE(Pixel(image, x, y0 - 1), Red);
    // Note 0 of a quarter note: 12 + 1 pixels at y0 + 20.
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(Pixel(image, x + 10 + i, y0 + 20), Red) << i;
    EXPECT_NE(Pixel(image, x + 23, y0 + 20), Red);
    // Pan 64 (the centre) draws nothing.
    for (int y = y0 - 2; y < y0 + 22; ++y)
        EXPECT_NE(Pixel(image, x + 20, y), Blue) << y;
    // Pan 127 from y0 to y0 + 63 * 20 / 127 (= 9, left out); the 0 in the same
    // column is not drawn (one bar per column).
    for (int y = y0; y < y0 + 9; ++y)
        EXPECT_EQ(Pixel(image, x + 30, y), Blue) << y;
    EXPECT_NE(Pixel(image, x + 30, y0 + 9), Blue);
    EXPECT_NE(Pixel(image, x + 30, y0 + 15), Blue);
    // A control whose range is empty draws nothing.
    for (int y = y0 - 2; y < y0 + 22; ++y)
        EXPECT_NE(Pixel(image, x + 40, y), Blue) << y;
}

TEST_F(AllTrackWindowTest, NotificationsRepaintWhatTheyConcernOnly)
{
    window->ShowTrack(3);
    QApplication::processEvents();
    struct Case {
        const char* name;
        int code, a;
        bool rebuilds;
    };
    const Case cases[] = {
        {"events of another track", Notification::TrackEvents, 7, false},
        {"a selection", Notification::Selection, 3, false},
        {"a selection of all tracks", Notification::Selection, -1, false},
        {"events of the bound track", Notification::TrackEvents, 3, true},
        {"the whole song", Notification::Song, 0, true},
        {"track headers", Notification::TrackHeader, -1, true},
        {"the conductor", Notification::ConductorList, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::processEvents();
        const int before = Pane()->BufferBuilds();
        Broadcast(c.code, c.a, 0);
        QApplication::processEvents();
        EXPECT_EQ(Pane()->BufferBuilds() > before, c.rebuilds);
    }
}

TEST_F(AllTrackWindowTest, EditsRecordTheWholeSongAndAnnounceItAsChanged)
{
    Told told;
    Pane()->PrepareEdit();
    ASSERT_TRUE(host.history.Pending());
    EXPECT_EQ(host.history.Pending()->name, "AllTrack");
    EXPECT_EQ(host.history.Pending()->object->TypeId(), UndoTypeId::VDLFile);
    Pane()->CommitEdit();
    EXPECT_TRUE(told.Saw(Notification::Song, 0, 0));
    EXPECT_TRUE(host.history.CanUndo());
}

TEST_F(AllTrackWindowTest, TrackCountChangesChangeTheRowsAndASongWithoutTracksKeepsTheEndRow)
{
    host.song.InsertTrack(3);
    Broadcast(Notification::TrackHeader, -1, 0);
    EXPECT_EQ(Pane()->rowCount, 20);
    window->ShowTrack(19);
    while (host.song.TrackCount() > 0)
        host.song.DeleteTrack(0);
    Broadcast(Notification::Song, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(Pane()->rowCount, 1);
    EXPECT_EQ(Pane()->track, -1);
    EXPECT_EQ(LabelsOfRow(0), QStringList({"End of tracks"}));
}
