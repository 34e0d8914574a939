// Pointer editing of a plain pane: range selection and its grid, grabbing,
// moving, copying and resizing a live selection, erase drags, the draw hooks,
// the right button, automatic scrolling and the status text. Every gesture is
// a QTest press, moves with the button held and a release.
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "PaneDrivers.h"
#include "TrackWindowFixture.h"
#include "model/ListOperations.h"
#include "views/PaneOwner.h"
#include "views/TInputWindowBase.h"
#include "views/TLocationHeader.h"

using PaneDrivers::DoubleClick;
using PaneDrivers::Drag;
using PaneDrivers::Hover;

namespace {
struct EditingOwner : PaneOwner {
    int32_t mode = RangeSelect;
    int32_t grid = 120;
    int deletes = 0;
    int menus = 0;
    QString status;
    TInputWindowBase* pane = nullptr;

    int32_t EditModeOf() const override { return mode; }
    int32_t GridStep(int32_t, int32_t) const override { return grid; }
    int32_t CurveShape() const override { return 0; }
    bool FilterShows(const Event&) const override { return true; }
    void FilterMask(SelectionMask&, const EventList&) const override {}
    void StatusText(const QString& text) override { status = text; }
    void ContextMenu(const QPoint&) override { ++menus; }
    void ScrollAllPanes(const Position& position, bool force) override { pane->SetLeftEdge(position, force); }
    void DeleteCommand() override { ++deletes; }
    void WheelZoom(int32_t) override {}
    void WheelScroll(int32_t) override {}
    QWidget* FocusWindow() override { return nullptr; }
};

// A pane whose rows are note numbers (row r = note 127 - r) and whose hooks record their calls.
class HookPane : public TInputWindowBase {
public:
    using TInputWindowBase::TInputWindowBase;
    std::vector<std::string> calls;
    int32_t pressAnswer = -1;
    bool contextAnswer = false;
    bool shiftAnswer = true;
    std::vector<int32_t> shifts;

    static std::string Pos(const Position& p) { return std::to_string(p.measure) + ":" + std::to_string(p.tick); }
    void RestrictMaskToRows(SelectionMask& mask, const EventList& list, int32_t first, int32_t last) override
    {
        for (int32_t i = 0; i < list.Count() && static_cast<size_t>(i) < mask.size(); ++i) {
            const Event* e = list.At(i);
            if (!IsNoteKind(e->kind) || e->kind < 127 - last || e->kind > 127 - first)
                mask[static_cast<size_t>(i)] = 0;
        }
    }
    bool ShiftClipRows(int32_t delta, EventList& clip) override
    {
        for (int32_t i = 0; i < clip.Count(); ++i)
            if (Event* e = clip.At(i); IsNoteKind(e->kind))
                e->kind = static_cast<uint8_t>(e->kind - delta);
        return delta != 0;
    }
    bool ShiftSelectionTime(int32_t delta, const SelectionMask&) override
    {
        shifts.push_back(delta);
        return shiftAnswer;
    }
    int32_t DrawPress(const Position& p, int32_t x, int32_t row, bool free, bool dbl) override
    {
        calls.push_back("press " + Pos(p) + " x" + std::to_string(x) + " r" + std::to_string(row)
            + (free ? " free" : "") + (dbl ? " double" : ""));
        return pressAnswer;
    }
    void DrawDrag(const Position& p, int32_t x, int32_t row, bool down) override
    {
        if (down)
            calls.push_back("drag " + Pos(p) + " x" + std::to_string(x) + " r" + std::to_string(row));
    }
    void DrawRelease(const Position& p, int32_t x, int32_t row) override
    {
        calls.push_back("release " + Pos(p) + " x" + std::to_string(x) + " r" + std::to_string(row));
    }
    bool ContextClick(const Position& p, int32_t x, int32_t row) override
    {
        calls.push_back("context " + Pos(p) + " x" + std::to_string(x) + " r" + std::to_string(row));
        return contextAnswer;
    }
    void MarginContextClick(int32_t row) override { calls.push_back("margin " + std::to_string(row)); }
};

// 480 ticks per quarter, zoom 48: one pixel is 10 ticks, a 4/4 measure 192 px.
// Rows are 10 px high from row 60 at the top (notes 67 down to 60 fill rows 60-67).
struct PointerFixture : ::testing::Test {
    FakeHost host;
    EditingOwner owner;
    std::unique_ptr<HookPane> pane;
    std::vector<uint8_t> saved;

    void SetUp() override
    {
        host.SetEvents(1, {Note(60, 0), Note(64, 480), Note(67, 960), Note(72, 960), Note(62, 2400)}, 3940);
        saved = host.Bytes();
        pane = std::make_unique<HookPane>(host, &owner);
        owner.pane = pane.get();
        pane->rowHeight = 10;
        pane->resize(600 + pane->VerticalBar()->sizeHint().width(), 200);
        pane->show();
        pane->SetTrack(1);
        pane->SetVerticalPosition(60);
    }
    // Client point of content x and a row.
    QPoint At(int32_t x, int32_t row) const
    {
        return QPoint(pane->marginWidth + x, pane->headerOffset + (row - pane->VerticalPosition()) * 10 + 5);
    }
    std::vector<uint32_t> Flags() const
    {
        const EditSelection& selection = host.edit.Selection();
        std::vector<uint32_t> flags;
        for (int i = 0; i < host.song.Events(1).Count(); ++i)
            flags.push_back(IsSelected(&selection.mask, i) ? 1 : 0);
        return flags;
    }
    std::vector<std::pair<int, uint32_t>> Notes() const
    {
        std::vector<std::pair<int, uint32_t>> notes;
        const EventList& list = host.song.Events(1);
        for (int i = 0; i < list.Count(); ++i)
            if (IsNoteKind(list.Get(i)->kind))
                notes.emplace_back(list.Get(i)->kind, list.Get(i)->time);
        return notes;
    }
    void UndoToSaved()
    {
        host.history.Undo();
        EXPECT_EQ(host.Bytes(), saved);
    }
};
} // namespace

// A new range ends at the end of the pointer's grid cell; on a grid line it
// takes a whole further step. The press snaps to the nearest grid line.
TEST_F(PointerFixture, RangeDragSelectsFromTheSnappedPressToTheEndOfTheGridCell)
{
    struct Case {
        int32_t pressX, moveX;
        int32_t firstRow, lastRow;
        Position from, to;
        std::vector<uint32_t> flags;
    };
    const Case cases[] = {
        {5, 130, 60, 67, {0, 0}, {0, 1320}, {1, 1, 1, 0, 0, 0}},     // 1300 -> 1320; note 72 is above the rows
        {5, 120, 60, 67, {0, 0}, {0, 1320}, {1, 1, 1, 0, 0, 0}},     // 1200 is a grid line: 1320
        {50, 250, 61, 63, {0, 480}, {1, 600}, {0, 1, 0, 0, 0, 0}},   // 1:580 -> 1:600; rows 61-63 are notes 66-64
        {100, 30, 63, 63, {0, 360}, {0, 960}, {0, 1, 0, 0, 0, 0}},   // dragged left: start and end swap
        {190, 195, 60, 61, {0, 1920}, {1, 120}, {0, 0, 0, 0, 0, 0}}, // 1950 -> 1:120 crosses into measure 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "press " << c.pressX << " move " << c.moveX);
        host.edit.ClearSelection();
        Broadcast(Notification::Selection, -1, 0); // the pane lets its live selection go
        Drag(pane.get(), At(c.pressX, c.firstRow), {At((c.pressX + c.moveX) / 2, c.lastRow), At(c.moveX, c.lastRow)});
        const EditSelection& selection = host.edit.Selection();
        if (c.flags == std::vector<uint32_t>(6, 0)) {
            EXPECT_FALSE(selection.active);
            EXPECT_FALSE(pane->selectionLive);
            continue;
        }
        ASSERT_TRUE(selection.IsActiveOnTrack(1));
        EXPECT_EQ(selection.from, c.from);
        EXPECT_EQ(selection.to, c.to);
        EXPECT_EQ(Flags(), c.flags);
        EXPECT_TRUE(pane->selectionLive);
    }
}

TEST_F(PointerFixture, AMarginPressSelectsTheWholeTrackAndShiftSelectsFromTheCursorOverAllRows)
{
    Drag(pane.get(), At(-40, 65), {At(-30, 65)});
    const EditSelection& selection = host.edit.Selection();
    ASSERT_TRUE(selection.IsActiveOnTrack(1));
    EXPECT_EQ(selection.from, Position(0, 0));
    EXPECT_EQ(selection.to, Position(3, 0)); // the EVENT_END at 3940 lies in measure 2
    EXPECT_TRUE(pane->wholeTrack);
    EXPECT_EQ(Flags(), (std::vector<uint32_t> {0, 0, 0, 0, 1, 0})); // the press row only: note 62

    pane->SetCursorPosition(Position(0, 480));
    host.edit.ClearSelection();
    QTest::mousePress(pane.get(), Qt::LeftButton, Qt::ShiftModifier, At(198, 64));
    QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::ShiftModifier, At(198, 64));
    ASSERT_TRUE(selection.IsActiveOnTrack(1));
    EXPECT_EQ(selection.from, Position(0, 480));
    EXPECT_EQ(selection.to, Position(1, 120));                      // 1980 snapped to 2040 = 1:120
    EXPECT_EQ(Flags(), (std::vector<uint32_t> {0, 1, 1, 1, 0, 0})); // all rows: note 72 too
    EXPECT_EQ(host.edit.EditCursor(), Position(1, 120));
}

// A grabbed selection moves with the pointer (rows included) and is moved at
// the release, or copied when Ctrl is held then; each is one undo step.
TEST_F(PointerFixture, AGrabbedSelectionIsMovedOrCopiedAtTheRelease)
{
    struct Case {
        Qt::KeyboardModifiers release;
        std::vector<std::pair<int, uint32_t>> notes;
    };
    const Case cases[] = {
        {Qt::NoModifier, {{72, 960}, {62, 2400}, {58, 720}, {62, 1200}, {65, 1680}}},
        {Qt::ControlModifier,
            {{60, 0}, {64, 480}, {67, 960}, {72, 960}, {62, 2400}, {58, 720}, {62, 1200}, {65, 1680}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release == Qt::ControlModifier ? "copy" : "move");
        Drag(pane.get(), At(0, 60), {At(110, 67)}); // notes 60, 64, 67 at 0..1200, rows 60-67
        ASSERT_TRUE(pane->selectionLive);
        // Grab inside, 2 rows down and 72 px right (720 ticks after snapping).
        Drag(pane.get(), At(30, 62), {At(60, 63), At(102, 64)}, Qt::NoModifier, c.release);
        EXPECT_FALSE(pane->selectionLive);
        EXPECT_FALSE(host.edit.Selection().active);
        auto notes = Notes();
        auto expected = c.notes;
        std::sort(notes.begin(), notes.end(),
            [](auto a, auto b) { return a.second < b.second || (a.second == b.second && a.first < b.first); });
        std::sort(expected.begin(), expected.end(),
            [](auto a, auto b) { return a.second < b.second || (a.second == b.second && a.first < b.first); });
        EXPECT_EQ(notes, expected);
        UndoToSaved();
    }
}

// Within 2 px of the right edge (and inside the rows) the press resizes;
// the pointer shape shows it while hovering there.
TEST_F(PointerFixture, TheRightEdgeOfALiveSelectionResizesIt)
{
    Drag(pane.get(), At(0, 60), {At(110, 67)}); // to 1200 = x 120
    ASSERT_TRUE(pane->selectionLive);
    struct Hovered {
        int32_t x;
        int32_t row;
        bool edge;
    };
    for (const Hovered& h : {Hovered {118, 62, true}, Hovered {122, 67, true}, Hovered {117, 62, false},
             Hovered {120, 68, false}, Hovered {123, 62, false}}) {
        SCOPED_TRACE(testing::Message() << "hover x " << h.x << " row " << h.row);
        Hover(pane.get(), At(h.x, h.row));
        EXPECT_EQ(pane->overEdge, h.edge);
        EXPECT_EQ(pane->QWidget::cursor().shape(), h.edge ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    Drag(pane.get(), At(121, 62), {At(170, 62), At(181, 62)});
    // Grabbed 1 px right of the edge; 181 - 1 = 180 -> 1800 on the grid: 60 px wider = 600 ticks.
    ASSERT_EQ(pane->shifts, (std::vector<int32_t> {600}));
    EXPECT_FALSE(pane->selectionLive);
    EXPECT_FALSE(pane->draggingEdge);
    EXPECT_EQ(host.history.CanUndo(), true);
}

TEST_F(PointerFixture, EraseDragsDeleteOnlyWhenTheRowsHoldEvents)
{
    owner.mode = PaneOwner::Erase;
    struct Case {
        int32_t fromX, toX, firstRow, lastRow;
        int deletes;
    };
    const Case cases[] = {
        {0, 50, 67, 67, 1},    // note 60 at 0
        {0, 50, 60, 62, 0},    // notes 67-65: none in 0..600
        {300, 300, 60, 67, 0}, // zero length: nothing
        {-40, -40, 55, 55, 1}, // margin: the whole track, row 55 = note 72
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromX << ".." << c.toX << " rows " << c.firstRow << "-" << c.lastRow);
        owner.deletes = 0;
        pane->SetVerticalPosition(c.firstRow < 60 ? 50 : 60);
        QTest::mousePress(pane.get(), Qt::LeftButton, Qt::NoModifier, At(c.fromX, c.firstRow));
        if (c.toX != c.fromX)
            QTest::mouseMove(pane.get(), At(c.toX, c.lastRow));
        QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::NoModifier, At(c.toX, c.lastRow));
        EXPECT_EQ(owner.deletes, c.deletes);
        EXPECT_FALSE(host.edit.Selection().active);
    }
}

// Draw mode hands press, drags and release to the hooks: the press snapped
// (not with Shift), later points less the offset the press returned.
TEST_F(PointerFixture, DrawModeDrivesTheHooks)
{
    owner.mode = PaneOwner::Draw;
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int32_t answer;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {Qt::NoModifier, 7,
            {"press 0:480 x53 r61", "drag 0:460 x46 r61", "drag 0:830 x83 r63", "drag 0:830 x83 r63",
                "release 0:830 x83 r63"}},
        {Qt::ShiftModifier, 0,
            {"press 0:530 x53 r61 free", "drag 0:530 x53 r61", "drag 0:900 x90 r63", "drag 0:900 x90 r63",
                "release 0:900 x90 r63"}},
        {Qt::NoModifier, -1,
            {"press 0:480 x53 r61", "drag 0:900 x90 r63", "drag 0:900 x90 r63", "release 0:900 x90 r63"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer);
        pane->calls.clear();
        pane->pressAnswer = c.answer;
        Drag(pane.get(), At(53, 61), {At(90, 63)}, c.modifiers, c.modifiers);
        EXPECT_EQ(pane->calls, c.calls);
        EXPECT_FALSE(pane->drawDragActive);
    }
    pane->calls.clear();
    pane->pressAnswer = -1;
    DoubleClick(pane.get(), At(53, 61));
    EXPECT_EQ(pane->calls,
        (std::vector<std::string> {"press 0:480 x53 r61", "drag 0:530 x53 r61", "release 0:530 x53 r61",
            "press 0:480 x53 r61 double", "release 0:480 x53 r61"}));
    // The double click's own release finds no capture and does nothing.
    EXPECT_FALSE(pane->captured);
}

TEST_F(PointerFixture, DoubleClicksOutsideDrawModeDoNothing)
{
    DoubleClick(pane.get(), At(53, 61));
    EXPECT_TRUE(pane->calls.empty());
    EXPECT_FALSE(host.edit.Selection().active);
}

TEST_F(PointerFixture, RightPressesGoToTheMarginTheContentOrTheMenu)
{
    QTest::mousePress(pane.get(), Qt::RightButton, Qt::NoModifier, At(-20, 64));
    QTest::mousePress(pane.get(), Qt::RightButton, Qt::NoModifier, At(48, 62));
    EXPECT_EQ(pane->calls, (std::vector<std::string> {"margin 64", "context 0:480 x48 r62"}));
    EXPECT_EQ(owner.menus, 1);
    pane->contextAnswer = true;
    QTest::mousePress(pane.get(), Qt::RightButton, Qt::NoModifier, At(48, 62));
    EXPECT_EQ(owner.menus, 1);
    // During a drag the right button is ignored.
    pane->calls.clear();
    QTest::mousePress(pane.get(), Qt::LeftButton, Qt::NoModifier, At(10, 62));
    QTest::mousePress(pane.get(), Qt::RightButton, Qt::NoModifier, At(48, 62));
    QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::NoModifier, At(10, 62));
    QTest::mouseRelease(pane.get(), Qt::RightButton, Qt::NoModifier, At(48, 62));
    EXPECT_TRUE(pane->calls.empty());
}

// Outside the left edge the view goes back 4 quarter notes at once and at
// every firing of the repeat timer, and stops at time 0.
TEST_F(PointerFixture, DraggingOutLeftScrollsBackToZeroOnTheRepeatTimer)
{
    pane->SetLeftEdge(Position(2, 960), true); // 4800
    QTest::mousePress(pane.get(), Qt::LeftButton, Qt::NoModifier, At(20, 62));
    QTest::mouseMove(pane.get(), At(-30, 62));
    std::vector<int64_t> edges {pane->leftEdgeTime};
    QTimer* timer = pane->AutoScrollTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 250);
    for (int i = 0; i < 4 && timer->isActive(); ++i) {
        QMetaObject::invokeMethod(timer, "timeout");
        edges.push_back(pane->leftEdgeTime);
    }
    EXPECT_EQ(edges, (std::vector<int64_t> {2880, 960, 0, 0}));
    EXPECT_FALSE(timer->isActive());
    // The range runs from the press (2:1160 snapped) back to the grid cell at the left edge.
    QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::NoModifier, At(-30, 62));
    EXPECT_EQ(host.edit.Selection().from, Position(0, 120));
    EXPECT_EQ(host.edit.Selection().to, Position(2, 1200));
}

TEST_F(PointerFixture, DraggingOutBelowScrollsOneRowAndBackInsideStopsTheTimer)
{
    QTest::mousePress(pane.get(), Qt::LeftButton, Qt::NoModifier, At(20, 62));
    QTest::mouseMove(pane.get(), QPoint(150, pane->height() + 20));
    EXPECT_EQ(pane->VerticalPosition(), 61);
    EXPECT_TRUE(pane->autoScrolling);
    QTest::mouseMove(pane.get(), QPoint(150, pane->height() + 30)); // the timer repeats, not each move
    EXPECT_EQ(pane->VerticalPosition(), 61);
    QTest::mouseMove(pane.get(), At(60, 64));
    EXPECT_FALSE(pane->autoScrolling);
    EXPECT_FALSE(pane->AutoScrollTimer()->isActive());
    QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::NoModifier, At(60, 64));
}

TEST_F(PointerFixture, TheStatusTextShowsPointerButtonRangeAndRowLabel)
{
    Hover(pane.get(), At(53, 61));
    EXPECT_EQ(owner.status, QString("  0:530 "));
    QTest::mousePress(pane.get(), Qt::LeftButton, Qt::NoModifier, At(53, 61));
    QTest::mouseMove(pane.get(), At(250, 62));
    EXPECT_EQ(owner.status, QString("  1:580  C (  0:480  =>   1:600 )"));
    QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::NoModifier, At(250, 62));
    owner.mode = PaneOwner::Draw;
    Hover(pane.get(), At(53, 61));
    EXPECT_EQ(owner.status, QString("  0:530  V=66"));

    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(pane.get(), &out);
    EXPECT_EQ(owner.status, QString());
}

// The ruler is a one-row pane: its range covers every row, and a press
// anywhere inside its live selection moves it, the right edge included.
TEST_F(PointerFixture, TheRulerSelectsAllRowsAndEveryPressInsideMoves)
{
    pane->CreateHeader(false);
    TInputWindowBase* ruler = pane->Header();
    ruler->show();
    const int y = 5;
    Drag(ruler, QPoint(pane->marginWidth + 45, y), {QPoint(pane->marginWidth + 100, y)}); // 0:480 .. 0:1080
    const EditSelection& selection = host.edit.Selection();
    ASSERT_TRUE(selection.IsActiveOnTrack(1));
    EXPECT_EQ(selection.from, Position(0, 480));
    EXPECT_EQ(selection.to, Position(0, 1080));
    EXPECT_EQ(Flags(), (std::vector<uint32_t> {0, 1, 1, 1, 0, 0}));
    // A press on the right edge moves the range on the ruler: 48 px = one quarter later.
    Drag(ruler, QPoint(pane->marginWidth + 108, y), {QPoint(pane->marginWidth + 156, y)});
    EXPECT_EQ(
        Notes(), (std::vector<std::pair<int, uint32_t>> {{60, 0}, {64, 960}, {67, 1440}, {72, 1440}, {62, 2400}}));
    UndoToSaved();
}
