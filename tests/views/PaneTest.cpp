// The pane framework: time and pixels, grid snapping, painting (grid, ruler,
// events, overlay), notifications, row heights, wheel and focus, driven
// through a small fake owner.
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "TrackWindowFixture.h"
#include "views/PaneOwner.h"
#include "views/TGadgetWindowToP.h"
#include "views/TInputWindowBase.h"
#include "views/TLocationHeader.h"

namespace {
struct FakeOwner : PaneOwner {
    int32_t grid = 120;
    uint8_t hiddenKey = 255; // notes with this key are filtered out
    std::vector<int32_t> zoomSteps;
    std::vector<int32_t> scrolls;
    QWidget* focusWindow = nullptr;

    int32_t EditModeOf() const override { return RangeSelect; }
    int32_t GridStep(int32_t, int32_t) const override { return grid; }
    int32_t CurveShape() const override { return 0; }
    bool FilterShows(const Event& event) const override { return event.kind != hiddenKey; }
    void FilterMask(SelectionMask&, const EventList&) const override {}
    void StatusText(const QString&) override {}
    void ContextMenu(const QPoint&) override {}
    void ScrollAllPanes(const Position&, bool) override {}
    void DeleteCommand() override {}
    void WheelZoom(int32_t steps) override { zoomSteps.push_back(steps); }
    void WheelScroll(int32_t quarters) override { scrolls.push_back(quarters); }
    QWidget* FocusWindow() override { return focusWindow; }
};

// Records what PaintEvents hands to PaintEvent.
class RecordingPane : public TInputWindowBase {
public:
    using TInputWindowBase::TInputWindowBase;
    struct Painted {
        uint32_t time;
        int32_t x;
        bool selected;
    };
    std::vector<Painted> painted;
    void PaintEvent(QPainter&, const Event& event, int32_t x, bool selected) override
    {
        painted.push_back({event.time, x, selected});
    }
};

void SetConductor(VDLFile& song, const std::vector<std::array<int, 3>>& entries) // measure, numerator, denominator
{
    song.conductor.Clear();
    for (const auto& [measure, numerator, denominator] : entries) {
        TimeSignature entry;
        entry.measure = static_cast<uint16_t>(measure);
        entry.numerator = static_cast<uint8_t>(numerator);
        entry.denominator = static_cast<uint8_t>(denominator);
        song.conductor.Set(entry);
    }
}

struct PaneFixture : ::testing::Test {
    FakeHost host;
    FakeOwner owner;
    std::unique_ptr<RecordingPane> pane;

    void SetUp() override
    {
        SetConductor(host.song, {{0, 4, 4}});
        pane = std::make_unique<RecordingPane>(host, &owner);
        pane->resize(600 + pane->VerticalBar()->sizeHint().width(), 200);
        pane->show();
        pane->SetTrack(1);
    }
    QImage Picture() { return pane->grab().toImage(); }
    static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
};
} // namespace

// Measure lengths at 480 ticks per quarter: 4/4 1920, 3/4 and 6/8 1440.
// Measure starts: 0, 1920, 3840, 5280, 6720.
TEST_F(PaneFixture, TimeAndPixelsFollowTheConductorAtEveryZoom)
{
    SetConductor(host.song, {{0, 4, 4}, {2, 3, 4}, {4, 6, 8}});
    struct Case {
        int zoom;
        Position leftEdge;
        int32_t x;
        int64_t time;
    };
    const Case cases[] = {
        {48, {0, 0}, 0, 0}, {48, {0, 0}, 100, 1000}, {48, {0, 0}, 192, 1920}, // exactly one 4/4 measure
        {48, {0, 0}, 400, 4000}, // two 4/4 measures walked, then 16 px into 3/4
        {48, {2, 0}, 150, 5340}, // one 3/4 measure (144 px) walked
        {1, {0, 0}, 10, 4800},   // 4 + 4 px walked, 2 px into a 3-px measure
        {96, {4, 0}, 300, 8220}, // 6/8 is 288 px at 96
        {48, {1, 0}, -50, 1420}, // left of the edge: no walk
        {48, {1, 0}, -500, 0},   // before the song: 0
        {13, {0, 0}, 7, 258},    // truncating 7 * 480 / 13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " edge " << c.leftEdge.measure << " x " << c.x);
        pane->SetZoom(c.zoom);
        pane->SetLeftEdge(c.leftEdge, true);
        EXPECT_EQ(pane->XToTime(c.x), c.time);
    }
    struct Back {
        int zoom;
        Position leftEdge;
        int64_t time;
        int32_t x;
    };
    const Back backs[] = {
        {48, {2, 0}, 5340, 150},
        {48, {2, 0}, 3000, -84},
        {1, {0, 0}, 4800, 10},
        {48, {0, 0}, 5, 0},
        {48, {0, 0}, -5, 0}, // truncation toward zero on both sides
        {96, {0, 0}, 1921, 384},
    };
    for (const Back& c : backs) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " time " << c.time);
        pane->SetZoom(c.zoom);
        pane->SetLeftEdge(c.leftEdge, true);
        EXPECT_EQ(pane->TimeToX(c.time), c.x);
    }
}

// At 48 ticks per quarter a 1/8 measure is 24 ticks and a 3/16 measure 36:
// less than a pixel at zoom 1, so a walk by whole measures would never end.
TEST_F(PaneFixture, MeasuresNarrowerThanAPixelEndTheWalk)
{
    host.song.ChangeResolution(48, false);
    for (const auto& signature : {std::array<int, 3> {0, 1, 8}, std::array<int, 3> {0, 3, 16}}) {
        SetConductor(host.song, {signature});
        pane->SetZoom(1);
        pane->SetLeftEdge(Position(0, 0), true);
        EXPECT_EQ(pane->XToTime(100), 4800);
        EXPECT_EQ(pane->XToTime(0), 0);
    }
}

TEST(PaneGrid, SnapRoundsHalfUpAndCarriesIntoTheNextMeasure)
{
    VDLFile song;
    song.NewSong();
    SetConductor(song, {{0, 4, 4}, {1, 3, 4}});
    struct Case {
        Position in;
        int32_t step;
        Position out;
    };
    const Case cases[] = {
        {{0, 59}, 120, {0, 0}}, {{0, 60}, 120, {0, 120}}, // half a step rounds up
        {{0, 3}, 7, {0, 0}}, {{0, 4}, 7, {0, 7}},         // odd step: 3.5 is the half
        {{0, 1860}, 120, {1, 0}},                         // reaching 1920 is tick 0 of the next measure
        {{1, 1380}, 120, {2, 0}},                         // 3/4: 1440 ticks
        {{1, 1379}, 120, {1, 1320}},
        {{0, 1930}, 120, {1, 0}}, // a tick past the measure is taken as the position it names
        {{0, 500}, -1, {0, 500}}, // grid off: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.measure << ":" << c.in.tick << " step " << c.step);
        EXPECT_EQ(TInputWindowBase::SnapToGrid(song.conductor, c.in, c.step), c.out);
    }
}

// Client x of content x 0 is the margin (100). Rows fill y 0-127.
TEST_F(PaneFixture, GridLinesFollowTheZoomThresholds)
{
    const QColor grey(192, 192, 192), navy(0, 0, 128), green(0, 128, 0);
    struct Case {
        int zoom;
        int contentX;
        QColor expected;
    };
    const Case cases[] = {
        {13, 13, green}, // first beat line at zoom 13
        {12, 12, grey},  // no beat lines at zoom 12
        {12, 48, navy},  // but measure 1
        {3, 12, navy},   // measure 1 at zoom 3
        {2, 8, grey},    // zoom 2: measure 1 has no line
        {2, 32, navy},   // measure 4 has
        {2, 64, navy},   // and measure 8
        {2, 40, grey},   // measure 5 not
        {96, 96, green}, // beat at 96
        {96, 384, navy}, // measure 1 at 96
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " x " << c.contentX);
        pane->SetZoom(c.zoom);
        const QImage image = Picture();
        EXPECT_EQ(At(image, 100 + c.contentX, 60), c.expected);
        EXPECT_EQ(At(image, 100 + c.contentX + 1, 60), grey);
    }
}

TEST(PaneRuler, NumbersMeasuresByZoomAndNamesConductorEntries)
{
    FakeHost host;
    FakeOwner owner;
    SetConductor(host.song, {{0, 4, 4}});
    TInputWindowBase pane(host, &owner);
    pane.CreateHeader(false);
    pane.resize(700, 200);
    pane.show();
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    pane.SetPaneFont(font);
    TLocationHeader* ruler = pane.Header();
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(pane.headerOffset, TLocationHeader::OneRowHeight + 2);
    auto hasText = [&](int from, int to) {
        const QImage image = ruler->grab().toImage();
        for (int x = 100 + from; x <= 100 + to; ++x)
            for (int y = 0; y < TLocationHeader::OneRowHeight; ++y)
                if (image.pixelColor(x, y).lightness() < 96) // text, anti-aliased
                    return true;
        return false;
    };
    // From measure 8 on, so that no entry text lies over the numbers.
    pane.SetLeftEdge(Position(8, 0), true);
    struct Case {
        int zoom;
        int from, to; // content x of a number's place
        bool drawn;
    };
    const Case cases[] = {
        {4, 18, 24, true},  // measure 9 at zoom 4 (x 16)
        {3, 14, 21, false}, // measure 9 at zoom 3: odd measures unnumbered
        {3, 26, 36, true},  // measure 10 at zoom 3
        {2, 18, 30, false}, // measure 10 at zoom 2: only multiples of 4
        {2, 34, 44, true},  // measure 12 at zoom 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " from " << c.from);
        pane.SetZoom(c.zoom);
        EXPECT_EQ(hasText(c.from, c.to), c.drawn);
    }

    // An entry at measure 12 with an empty mark in 3/4 G major: its text stands right of the number.
    TimeSignature entry;
    entry.measure = 12;
    entry.numerator = 3;
    entry.denominator = 4;
    entry.key = 0;
    for (uint32_t k = 0; k < 32; ++k)
        if (std::string(KeyName(k)) == "G major")
            entry.key = static_cast<uint8_t>(k);
    host.song.conductor.Set(entry);
    pane.SetZoom(48);
    pane.SetLeftEdge(Position(12, 0), true);
    EXPECT_TRUE(hasText(2 + 8 + 4, 2 + 8 + 60)); // " (3/4 G major)" after "12"
    pane.SetLeftEdge(Position(11, 0), true);
    EXPECT_FALSE(hasText(30, 150)); // measure 11 carries only its number
}

TEST_F(PaneFixture, EventsArePaintedFromEightQuartersBeforeTheEdgeToTheRightEdge)
{
    // At 480 per quarter, measure 5 starts at 9600; 8 quarters before is 5760 = measure 3.
    host.SetEvents(1,
        {Note(60, 1920), Note(60, 5700), Note(60, 5760), Note(61, 6000), Note(62, 9600), Note(60, 14599),
            Note(60, 14600)},
        16000);
    owner.hiddenKey = 61;
    pane->SetZoom(48);
    pane->SetLeftEdge(Position(5, 0), true); // 500 px of content: right edge 9600 + 5000
    ASSERT_EQ(pane->contentWidth, 500);
    host.edit.SelectIndexRange(1, 4, 4); // the note at 9600
    pane->painted.clear();
    Picture();
    std::vector<uint32_t> times;
    for (const auto& p : pane->painted)
        times.push_back(p.time);
    EXPECT_EQ(times, (std::vector<uint32_t> {5760, 9600, 14599}));
    ASSERT_EQ(pane->painted.size(), 3u);
    EXPECT_EQ(pane->painted[0].x, -384);
    EXPECT_EQ(pane->painted[1].x, 0);
    EXPECT_FALSE(pane->painted[0].selected);
    EXPECT_TRUE(pane->painted[1].selected);
}

TEST_F(PaneFixture, AnUnboundPaneWithoutTracksPaintsNoEvents)
{
    host.song.header.trackCount = 0;
    pane->SetTrack(1);
    EXPECT_EQ(pane->track, -1);
    EXPECT_EQ(pane->Events(), nullptr);
    pane->painted.clear();
    Picture();
    EXPECT_TRUE(pane->painted.empty());
}

// The overlay is inverted over the picture: moving the cursor never rebuilds the back buffer.
TEST_F(PaneFixture, OverlayIsDrawnOverTheBackBufferNeverIntoIt)
{
    pane->doubleBuffered = true;
    pane->SetZoom(48);
    pane->SetCursorPosition(Position(0, 100)); // x 10
    QImage image = Picture();
    const int builds = pane->BufferBuilds();
    EXPECT_EQ(At(image, 110, 60), QColor(63, 63, 63)); // inverted grey
    pane->SetCursorPosition(Position(0, 300));         // x 30
    image = Picture();
    EXPECT_EQ(pane->BufferBuilds(), builds);
    EXPECT_EQ(At(image, 110, 60), QColor(192, 192, 192));
    EXPECT_EQ(At(image, 130, 60), QColor(63, 63, 63));

    // A range over rows 10-20 with a 3-pixel frame: the inside is left alone.
    pane->allRowsOverlay = false;
    pane->showCursor = false;
    pane->rangeShown = true;
    pane->shownStart = Position(0, 200); // x 20
    pane->shownEnd = Position(0, 800);   // x 80
    pane->firstRow = 10;
    pane->lastRow = 40;
    pane->update();
    image = Picture();
    EXPECT_EQ(pane->BufferBuilds(), builds);
    EXPECT_EQ(At(image, 120, 25), QColor(63, 63, 63)); // left edge of the frame
    EXPECT_EQ(At(image, 122, 25), QColor(63, 63, 63)); // 3 pixels wide
    EXPECT_EQ(At(image, 123, 25), QColor(192, 192, 192));
    EXPECT_EQ(At(image, 150, 10), QColor(63, 63, 63));    // top edge
    EXPECT_EQ(At(image, 150, 30), QColor(192, 192, 192)); // inside
    EXPECT_EQ(At(image, 150, 9), QColor(192, 192, 192));  // above
}

TEST_F(PaneFixture, NotificationsRebuildOnlyForThisTrackOrTheWholeSong)
{
    pane->doubleBuffered = true;
    Picture();
    struct Case {
        int code, a;
        bool rebuilds;
    };
    const Case cases[] = {
        {Notification::TrackEvents, 2, false},
        {Notification::TrackEvents, 1, true},
        {Notification::TrackHeader, 3, false},
        {Notification::TrackHeader, 1, true},
        {Notification::Song, 0, true},
        {Notification::ConductorList, -1, true},
        {Notification::CurrentPosition, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " a " << c.a);
        const int before = pane->BufferBuilds();
        Broadcast(c.code, c.a, 0);
        Picture();
        EXPECT_EQ(pane->BufferBuilds() - before, c.rebuilds ? 1 : 0);
    }
}

// At coarse zoom and with short measures the numbers and entry names would
// run into one another: a label that would overlap the one drawn before it on
// its text row is left out, the first one and every one that fits stay, and
// nothing else is painted on the ruler than the labels it reports.
TEST(PaneRuler, LabelsNeverOverlapAndTheFittingOnesStay)
{
    struct Entry {
        int measure, numerator, denominator;
        const char* mark;
    };
    struct Case {
        const char* name;
        bool twoRows;
        int zoom;
        int leftEdge;
        std::vector<Entry> entries;
        std::vector<QString> expected; // the complete label texts, or empty: only the checks below
        int widestStep;                // at most this many measures between drawn numbers (0: no check)
    };
    const std::vector<Case> cases = {
        {"3-digit numbers 16 px apart", false, 4, 96, {{0, 4, 4, ""}}, {}, 2},
        {"every fourth measure at zoom 1", false, 1, 100, {{0, 4, 4, ""}}, {}, 8},
        {"2/8 measures of 6 px", false, 6, 8, {{0, 2, 8, ""}}, {}, 5},
        {"entries that fit", false, 48, 1, {{0, 4, 4, ""}, {1, 4, 4, "A"}, {3, 3, 4, "B"}},
            {"1", "A (4/4 C major)", "2", "3", "B (3/4 C major)", "4", "5"}, 1},
        {"entries of every measure", false, 12, 1,
            {{0, 4, 4, ""}, {1, 4, 4, "Verse"}, {2, 4, 4, "Bridge"}, {3, 4, 4, "Chorus"}, {4, 4, 4, "Verse"}}, {}, 0},
        {"two rows, entries of every measure", true, 12, 1,
            {{0, 4, 4, ""}, {1, 4, 4, "Verse"}, {2, 4, 4, "Bridge"}, {3, 4, 4, "Chorus"}, {4, 4, 4, "Verse"}}, {}, 1},
        {"two rows, 1/8 measures at zoom 3", true, 3, 16, {{0, 1, 8, ""}, {20, 1, 8, "Intro"}, {21, 1, 8, "Outro"}}, {},
            0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        FakeOwner owner;
        host.song.conductor.Clear();
        for (const Entry& e : c.entries) {
            TimeSignature entry;
            entry.measure = static_cast<uint16_t>(e.measure);
            entry.numerator = static_cast<uint8_t>(e.numerator);
            entry.denominator = static_cast<uint8_t>(e.denominator);
            entry.SetMark(e.mark);
            host.song.conductor.Set(entry);
        }
        TInputWindowBase pane(host, &owner);
        pane.CreateHeader(c.twoRows);
        pane.resize(800, 200);
        pane.show();
        QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
        font.setPixelSize(12);
        pane.SetPaneFont(font);
        pane.SetZoom(c.zoom);
        pane.SetLeftEdge(Position(static_cast<uint16_t>(c.leftEdge), 0), true);
        TLocationHeader* ruler = pane.Header();
        const QImage image = ruler->grab().toImage();
        const std::vector<TLocationHeader::Label>& labels = ruler->Labels();
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front().box.left(), 2); // the left edge's own number
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].box.intersects(labels[j].box))
                    << labels[i].text.toStdString() << " and " << labels[j].text.toStdString();
        if (!c.expected.empty()) {
            std::vector<QString> texts;
            for (const auto& label : labels)
                texts.push_back(label.text);
            EXPECT_EQ(texts, c.expected);
        }
        if (c.widestStep > 0) {
            int previous = -1;
            for (const auto& label : labels) {
                bool isNumber = false;
                const int measure = label.text.toInt(&isNumber);
                if (!isNumber)
                    continue;
                if (previous >= 0) {
                    EXPECT_LE(measure - previous, c.widestStep) << "after " << previous;
                }
                previous = measure;
            }
        }
        // Every dark pixel of the ruler's row right of the margin is a measure line or lies in a reported label.
        const QColor navy(0, 0, 128);
        for (int y = 0; y < ruler->rowHeight; ++y)
            for (int x = 100; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.lightness() >= 96 || colour == navy)
                    continue;
                const bool inLabel = std::any_of(
                    labels.begin(), labels.end(), [&](const auto& label) { return label.box.contains(x - 100, y); });
                EXPECT_TRUE(inLabel) << "ink at " << x - 100 << "," << y;
                if (!inLabel)
                    return;
            }
    }
}

TEST_F(PaneFixture, RulerTakesTheSelectionRangeOnNotification)
{
    pane->CreateHeader(false);
    TLocationHeader* ruler = pane->Header();
    host.edit.SelectRange(-1, Position(1, 0), Position(3, 0));
    Broadcast(Notification::Selection, -1, 0);
    EXPECT_TRUE(ruler->rangeShown);
    EXPECT_EQ(ruler->shownStart, Position(1, 0));
    EXPECT_EQ(ruler->shownEnd, Position(3, 0));
    host.edit.ClearSelection();
    pane->SetCursorPosition(Position(2, 5));
    Broadcast(Notification::Selection, -1, 0);
    EXPECT_FALSE(ruler->rangeShown);
    EXPECT_EQ(ruler->shownStart, Position(2, 5));
    EXPECT_EQ(ruler->shownEnd, Position(2, 5));
}

TEST_F(PaneFixture, CornerButtonsStepTheRowHeight)
{
    pane->show();
    QToolButton* up = pane->CornerBar()->Button(TInputWindowBase::RowHeightUp);
    QToolButton* down = pane->CornerBar()->Button(TInputWindowBase::RowHeightDown);
    ASSERT_TRUE(up && down);
    std::vector<int> heights {pane->rowHeight};
    for (int i = 0; i < 7; ++i) {
        QTest::mouseClick(up, Qt::LeftButton);
        heights.push_back(pane->rowHeight);
    }
    EXPECT_EQ(heights, (std::vector<int> {1, 2, 4, 6, 8, 10, 12, 12}));
    EXPECT_FALSE(up->isEnabled());
    heights = {pane->rowHeight};
    for (int i = 0; i < 7; ++i) {
        QTest::mouseClick(down, Qt::LeftButton);
        heights.push_back(pane->rowHeight);
    }
    EXPECT_EQ(heights, (std::vector<int> {12, 10, 8, 6, 4, 2, 1, 1}));
    EXPECT_FALSE(down->isEnabled());
    EXPECT_TRUE(up->isEnabled());
}

TEST_F(PaneFixture, WheelScrollsRowsShiftWheelScrollsTimeCtrlWheelZooms)
{
    pane->rowHeight = 4; // 128 rows of 4 px do not fit into 200 px
    pane->UpdateVerticalRange();
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(300, 100);
        QWheelEvent event(
            at, pane->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane.get(), &event);
    };
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(pane->VerticalPosition(), 3);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(pane->VerticalPosition(), 0);
    wheel(-120, Qt::ShiftModifier);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(owner.scrolls, (std::vector<int32_t> {4}));
    EXPECT_EQ(owner.zoomSteps, (std::vector<int32_t> {1}));
    EXPECT_EQ(pane->VerticalPosition(), 0);
}

TEST_F(PaneFixture, PrepareAndCommitMakeOneTrackRecord)
{
    host.SetEvents(1, {Note(60, 0)}, 480);
    const std::vector<uint8_t> before = host.Bytes();
    pane->PrepareEdit();
    ASSERT_NE(host.history.Pending(), nullptr);
    EXPECT_EQ(host.history.Pending()->name, "TInputWindowBase");
    EXPECT_EQ(host.history.Pending()->track, 1);
    host.song.Events(1).DeleteRange(0);
    host.song.Events(1).Normalize();
    pane->CommitEdit();
    EXPECT_EQ(host.history.Depth(), 1);
    host.history.Undo();
    EXPECT_EQ(host.Bytes(), before);
}

TEST_F(PaneFixture, AClickedPaneHandsTheFocusToItsOwnerWindow)
{
    QWidget window;
    QWidget* focusTarget = new QWidget(&window);
    focusTarget->setFocusPolicy(Qt::StrongFocus);
    owner.focusWindow = focusTarget;
    pane->setParent(&window);
    window.resize(800, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(pane.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    EXPECT_EQ(QApplication::focusWidget(), focusTarget);
    pane->setParent(nullptr);
}

// Scrolling by whole pixels moves the picture on screen: what shows must be what a full repaint gives.
TEST_F(PaneFixture, PixelScrollShowsWhatAFullRepaintShows)
{
    host.SetEvents(1, {Note(60, 0)}, 480);
    pane->CreateHeader(false);
    pane->SetZoom(48);
    pane->SetCursorPosition(Position(1, 0)); // x 192: the overlay moves with the content
    QApplication::processEvents();
    auto screen = [&] {
        QApplication::processEvents();
        return pane->screen()->grabWindow(pane->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const Position& edge : {Position(0, 480), Position(0, 960), Position(0, 480), Position(1, 0)}) {
        SCOPED_TRACE(testing::Message() << edge.measure << ":" << edge.tick);
        pane->SetLeftEdge(edge, false);
        const QImage shifted = screen();
        pane->SetLeftEdge(edge, true);
        pane->Header()->SetLeftEdge(edge, true);
        const QImage repainted = screen();
        ASSERT_FALSE(shifted.isNull());
        EXPECT_EQ(shifted, repainted);
    }
    // Line scrolls move the rows (margin included) below the ruler.
    pane->rowHeight = 4;
    pane->UpdateVerticalRange();
    pane->update();
    screen();
    for (int lines : {3, 1, -2, 5}) {
        SCOPED_TRACE(lines);
        pane->ScrollLines(lines);
        const QImage shifted = screen();
        pane->dirty = true;
        pane->update();
        const QImage repainted = screen();
        EXPECT_EQ(shifted, repainted);
    }
}
