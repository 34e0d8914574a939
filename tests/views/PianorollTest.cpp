// The piano roll: drawing (notes, keyboard, assist colours), draw-mode
// editing of single notes with preview, range moves by rows, the note boxes
// and their limits, the right button and the assist dialog. Every edit is a
// QTest gesture followed by an undo back to the saved bytes.
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "PaneDrivers.h"
#include "TrackWindowFixture.h"
#include "config/ModuleInformation.h"
#include "dialogs/TScaleAssistDialog.h"
#include "views/PaneOwner.h"
#include "views/PianorollServices.h"
#include "views/TPianorollWindow.h"

using PaneDrivers::DoubleClick;
using PaneDrivers::Drag;
using PaneDrivers::Hover;

namespace {
struct RollOwner : PaneOwner {
    int32_t mode = Draw;
    int32_t grid = 120;      // placement grid
    int32_t lengthGrid = -1; // off
    int menus = 0;
    QString status;
    TInputWindowBase* pane = nullptr;

    int32_t EditModeOf() const override { return mode; }
    int32_t GridStep(int32_t, int32_t kind) const override { return kind == LengthGrid ? lengthGrid : grid; }
    int32_t CurveShape() const override { return 0; }
    bool FilterShows(const Event&) const override { return true; }
    void FilterMask(SelectionMask&, const EventList&) const override {}
    void StatusText(const QString& text) override { status = text; }
    void ContextMenu(const QPoint&) override { ++menus; }
    void ScrollAllPanes(const Position& position, bool force) override { pane->SetLeftEdge(position, force); }
    void DeleteCommand() override {}
    void WheelZoom(int32_t) override {}
    void WheelScroll(int32_t) override {}
    QWidget* FocusWindow() override { return nullptr; }
};

struct FakeServices : PianorollServices {
    std::vector<std::string> preview;
    NoteDefaults defaults;
    ModuleInformation module;
    int edits = 0;
    int editAnswer = 1;

    void PlayPreviewNote(int32_t track, int32_t note) override
    {
        preview.push_back("on " + std::to_string(track) + " " + std::to_string(note));
    }
    void StopPreviewNote() override { preview.push_back("off"); }
    const ModuleInformation* TrackModule(int32_t) const override { return &module; }
    int EditNote(EventList& list, int32_t index, QWidget*, const std::function<void()>& beforeChange) override
    {
        ++edits;
        if (editAnswer == 1) {
            beforeChange();
            list.Get(index)->value = 33;
        }
        return editAnswer;
    }
    NoteDefaults Defaults() const override { return defaults; }
    void SetDefaultGate(int32_t gate) override { defaults.gate = gate; }
};

// 480 ticks per quarter at zoom 48 (10 ticks a pixel), rows 12 px from row 50
// (note 77) at the top; content x 0 is client x 100.
struct RollFixture : ::testing::Test {
    FakeHost host;
    RollOwner owner;
    FakeServices services;
    std::unique_ptr<TPianorollWindow> pane;
    std::vector<uint8_t> saved;

    void Open(const std::vector<Event>& notes, int mode = TPianorollWindow::Melody)
    {
        host.SetEvents(1, notes, 7680);
        host.song.Track(1).mode = static_cast<uint8_t>(mode);
        saved = host.Bytes();
        pane = std::make_unique<TPianorollWindow>(host, &owner, &services);
        owner.pane = pane.get();
        pane->resize(600 + pane->VerticalBar()->sizeHint().width(), 408);
        pane->show();
        pane->SetTrack(1);
        Paint();
    }
    QImage Paint() { return pane->grab().toImage(); }
    QPoint At(int32_t x, int32_t row) const
    {
        return QPoint(pane->marginWidth + x,
            pane->headerOffset + (row - pane->VerticalPosition()) * pane->rowHeight + pane->rowHeight / 2);
    }
    std::vector<std::array<uint32_t, 4>> Notes() const // kind, time, gate, velocity
    {
        std::vector<std::array<uint32_t, 4>> notes;
        const EventList& list = host.song.Events(1);
        for (int i = 0; i < list.Count(); ++i)
            if (const Event* e = list.Get(i); IsNoteKind(e->kind))
                notes.push_back({e->kind, e->time, e->gate, e->value});
        return notes;
    }
    void UndoToSaved()
    {
        ASSERT_TRUE(host.history.CanUndo());
        host.history.Undo();
        EXPECT_EQ(host.Bytes(), saved);
    }
};
} // namespace

TEST_F(RollFixture, OpensOnRowFiftyWithOneOctavePages)
{
    Open({});
    EXPECT_EQ(pane->VerticalPosition(), 50);
    EXPECT_EQ(pane->VerticalBar()->pageStep(), 12);
    EXPECT_EQ(pane->rowHeight, 12);
    EXPECT_TRUE(pane->doubleBuffered);
}

// A double click on empty space creates a note on the grid point nearest the
// pointer with the default velocity and gate (one tick on rhythm tracks).
TEST_F(RollFixture, ADoubleClickCreatesANoteOnTheGrid)
{
    struct Case {
        int mode;
        int32_t defaultGate;
        std::array<uint32_t, 4> note;
    };
    const Case cases[] = {
        {TPianorollWindow::Melody, 0, {67, 480, 480, 90}},
        {TPianorollWindow::Melody, 200, {67, 480, 200, 90}},
        {TPianorollWindow::Rhythm, 200, {67, 480, 1, 90}},
        {TPianorollWindow::Sfx, 0, {67, 480, 1, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " gate " << c.defaultGate);
        Open({}, c.mode);
        services.defaults = {90, c.defaultGate};
        services.preview.clear();
        DoubleClick(pane.get(), At(53, 60));
        EXPECT_EQ(Notes(), (std::vector<std::array<uint32_t, 4>> {c.note}));
        // The first press sounds the note; every release silences it.
        EXPECT_EQ(services.preview, (std::vector<std::string> {"on 1 67", "off"}));
        UndoToSaved();
    }
}

TEST_F(RollFixture, ASinglePressOnEmptySpaceOnlySounds)
{
    Open({Note(67, 0, 480)});
    Drag(pane.get(), At(200, 60), {At(200, 61), At(210, 61), At(220, 63)});
    EXPECT_EQ(host.Bytes(), saved);
    EXPECT_FALSE(host.history.CanUndo());
    EXPECT_EQ(services.preview, (std::vector<std::string> {"on 1 67", "on 1 66", "on 1 64", "off"}));
    // The keyboard in the margin sounds too.
    services.preview.clear();
    Drag(pane.get(), At(-30, 72), {At(-30, 71)});
    EXPECT_EQ(services.preview, (std::vector<std::string> {"on 1 55", "on 1 56", "off"}));
    EXPECT_EQ(host.Bytes(), saved);
}

// Grabbing a note: left of its right 20 % moves it (snapped), in the right
// 20 % of a melody note stretches it; rhythm tracks always move.
TEST_F(RollFixture, TheEndPartStretchesMelodyNotesAndMovesRhythmNotes)
{
    struct Case {
        int mode;
        int32_t pressX, toX, toRow;
        int32_t lengthGrid;
        std::array<uint32_t, 4> note;
        int32_t defaultGate;
    };
    const Case cases[] = {
        {TPianorollWindow::Melody, 45, 93, 60, -1, {67, 0, 960, 100}, 960},  // 48 px more: 480 ticks longer
        {TPianorollWindow::Melody, 45, 80, 62, -1, {67, 0, 830, 100}, 830},  // the row stays
        {TPianorollWindow::Melody, 45, 80, 60, 240, {67, 0, 720, 100}, 720}, // end 830 snaps to 720
        {TPianorollWindow::Melody, 10, 83, 62, -1, {65, 720, 480, 100}, 0},  // body: moved 73 px, snapped
        {TPianorollWindow::Rhythm, 10, 83, 62, -1, {65, 720, 480, 100}, 0},  // the circle's end part moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " press " << c.pressX << " to " << c.toX);
        Open({Note(67, 0, 480)}, c.mode);
        services.defaults = {};
        owner.lengthGrid = c.lengthGrid;
        Drag(pane.get(), At(c.pressX, 60), {At((c.pressX + c.toX) / 2, c.toRow), At(c.toX, c.toRow)});
        EXPECT_EQ(Notes(), (std::vector<std::array<uint32_t, 4>> {c.note}));
        EXPECT_EQ(services.defaults.gate, c.defaultGate);
        EXPECT_FALSE(pane->Dragging());
        UndoToSaved();
    }
    owner.lengthGrid = -1;
}

TEST_F(RollFixture, ShiftMovesOnlyThePitchAndCtrlChangesTheVelocity)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        uint16_t velocity;
        int32_t dy;
        std::array<uint32_t, 4> note;
        QString status;
    };
    const Case cases[] = {
        {Qt::ShiftModifier, 100, 36, {64, 480, 480, 100}, QString()},
        {Qt::ControlModifier, 100, -40, {67, 480, 480, 110}, "Velo=110"},
        {Qt::ControlModifier, 120, -40, {67, 480, 480, 127}, "Velo=127"},
        {Qt::ControlModifier, 100, 43, {67, 480, 480, 90}, "Velo=90"}, // 43 / 4 truncates to 10
        {Qt::ControlModifier, 5, 100, {67, 480, 480, 1}, "Velo=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dy " << c.dy << " velocity " << c.velocity);
        Open({Note(67, 480, 480, c.velocity)});
        QTest::mousePress(pane.get(), Qt::LeftButton, c.modifiers, At(60, 60));
        QTest::mouseMove(pane.get(), At(150, 60) + QPoint(0, c.dy / 2));
        QTest::mouseMove(pane.get(), At(150, 60) + QPoint(0, c.dy));
        if (!c.status.isEmpty())
            EXPECT_TRUE(owner.status.endsWith(c.status)) << owner.status.toStdString();
        QTest::mouseRelease(pane.get(), Qt::LeftButton, c.modifiers, At(150, 60) + QPoint(0, c.dy));
        EXPECT_EQ(Notes(), (std::vector<std::array<uint32_t, 4>> {c.note}));
        UndoToSaved();
    }
}

// A range over rows selects the notes inside it; dragging it down lowers
// them by the rows moved, stopping at note 0.
TEST_F(RollFixture, ARangeDraggedDownLowersItsNotesAndStopsAtZero)
{
    struct Case {
        int32_t scroll;
        int32_t firstRow, lastRow, toRow;
        std::vector<Event> notes;
        std::vector<std::array<uint32_t, 4>> moved;
    };
    const Case cases[] = {
        {50, 60, 67, 65, {Note(59, 0), Note(60, 0), Note(64, 240), Note(67, 480), Note(68, 480)},
            {{59, 0, 120, 100}, {55, 0, 120, 100}, {59, 240, 120, 100}, {68, 480, 120, 100}, {62, 480, 120, 100}}},
        {94, 123, 127, 125, {Note(0, 0), Note(1, 240), Note(4, 480)},
            {{0, 0, 120, 100}, {0, 240, 120, 100}, {2, 480, 120, 100}}},
    };
    owner.mode = PaneOwner::RangeSelect;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.firstRow << "-" << c.lastRow);
        Open(c.notes);
        pane->SetVerticalPosition(c.scroll);
        Paint();
        Drag(pane.get(), At(0, c.firstRow), {At(50, c.lastRow), At(100, c.lastRow)}); // 0 .. 1080
        ASSERT_TRUE(pane->selectionLive);
        Drag(pane.get(), At(20, c.firstRow), {At(20, c.toRow)});
        std::vector<std::array<uint32_t, 4>> notes = Notes();
        EXPECT_EQ(notes, c.moved);
        UndoToSaved();
    }
    owner.mode = PaneOwner::Draw;
}

TEST_F(RollFixture, AtRowHeightTwoNotesAreLinesThatCannotBeGrabbed)
{
    Open({Note(61, 0, 480), Note(67, 0, 480)});
    while (pane->rowHeight > 2)
        pane->DoCommand(TInputWindowBase::RowHeightDown);
    pane->SetVerticalPosition(0);
    const QImage image = Paint();
    ASSERT_FALSE(pane->NoteBoxes().empty());
    for (const TPianorollWindow::NoteBox& box : pane->NoteBoxes())
        EXPECT_TRUE(box.Empty());
    // No keyboard: the margin of the black key 61 is not black.
    EXPECT_NE(image.pixelColor(10, (127 - 61) * 2), QColor(Qt::black));
    // The note is a purple line along its row's top.
    EXPECT_EQ(image.pixelColor(100 + 20, (127 - 67) * 2), QColor(128, 0, 128));
    Drag(pane.get(), At(20, 127 - 67), {At(80, 127 - 67), At(80, 127 - 70)});
    EXPECT_EQ(host.Bytes(), saved);
}

// Only the first 1024 notes drawn can be grabbed.
TEST_F(RollFixture, OnlyTheFirst1024DrawnNotesCanBeGrabbed)
{
    std::vector<Event> notes;
    for (int column = 0; column < 32; ++column)
        for (int row = 0; row < 33; ++row)
            notes.push_back(Note(static_cast<uint8_t>(77 - row), static_cast<uint32_t>(column * 150), 100));
    Open(notes); // 1056 notes, column by column
    ASSERT_EQ(pane->NoteBoxes().size(), 1024u);
    // The 1024th note drawn (index 1023) opens column 31 on row 50; the 1025th is the row below.
    struct Case {
        int32_t row;
        bool grabbed;
    };
    for (const Case& c : {Case {50, true}, Case {51, false}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        QTest::mousePress(pane.get(), Qt::LeftButton, Qt::ControlModifier, At(31 * 15 + 5, c.row));
        EXPECT_EQ(pane->Dragging(), c.grabbed);
        QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::ControlModifier, At(31 * 15 + 5, c.row));
        if (c.grabbed)
            UndoToSaved();
        EXPECT_EQ(host.Bytes(), saved);
        Paint();
    }
}

TEST_F(RollFixture, AssistColoursFollowTheModeKeyAndChord)
{
    Open({});
    struct Case {
        int32_t mode, key, root, type;
        std::vector<std::pair<int, QColor>> rows; // note, colour
    };
    const QColor white(255, 255, 255), grey(224, 224, 224), pink(255, 224, 224), blue(224, 224, 255),
        yellow(255, 255, 224), green(224, 255, 224);
    const Case cases[] = {
        {2, 0, 0, 0, {{60, white}, {61, grey}, {63, grey}, {64, white}, {66, grey}, {71, white}}},
        {1, 2, 0, 0, {{62, pink}, {61, white}, {60, grey}, {66, white}, {65, grey}, {74, pink}}},   // D major
        {1, 16, 0, 0, {{69, pink}, {68, grey}, {67, white}, {72, white}, {73, grey}}},              // A minor
        {0, 0, 0, 1, {{60, blue}, {64, green}, {67, grey}, {71, yellow}, {62, white}, {72, blue}}}, // C M7
        {0, 0, 7, 7, {{67, blue}, {71, green}, {74, grey}, {76, yellow}, {68, pink}, {77, white}}}, // G 7(-9)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "mode " << c.mode << " key " << c.key << " chord " << c.root << "/" << c.type);
        pane->assistMode = c.mode;
        pane->scaleKey = c.key;
        pane->chordRoot = c.root;
        pane->chordType = c.type;
        pane->InvalidateContent();
        const QImage image = Paint();
        for (const auto& [note, colour] : c.rows) {
            SCOPED_TRACE(testing::Message() << "note " << note);
            EXPECT_EQ(image.pixelColor(100 + 20, (127 - note - 50) * 12 + 6), colour);
        }
    }
}

// Any change of the track ends a drag without editing and empties the boxes,
// so nothing later touches an event that has left the list.
TEST_F(RollFixture, AChangeOfTheTrackDuringADragEndsItWithoutEditing)
{
    Open({Note(67, 0, 480), Note(65, 480, 480)});
    // An edit to undo later.
    Drag(pane.get(), At(60, 62), {At(110, 62)});
    Paint();
    const std::vector<uint8_t> edited = host.Bytes();
    // Grab the first note, then undo the earlier edit while the button is down.
    QTest::mousePress(pane.get(), Qt::LeftButton, Qt::NoModifier, At(10, 60));
    ASSERT_TRUE(pane->Dragging());
    host.history.Undo();
    EXPECT_FALSE(pane->Dragging());
    EXPECT_TRUE(pane->NoteBoxes().empty());
    QTest::mouseMove(pane.get(), At(150, 64));
    QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::NoModifier, At(150, 64));
    EXPECT_EQ(host.Bytes(), saved);
    EXPECT_EQ(services.preview.back(), "off");
    (void)edited;

    // The list replaced behind the picture: a press where a note was finds nothing.
    Paint();
    host.SetEvents(1, {}, 7680);
    Broadcast(Notification::TrackEvents, 1, -1);
    const std::vector<uint8_t> emptied = host.Bytes();
    Drag(pane.get(), At(10, 60), {At(150, 64)});
    QTest::mousePress(pane.get(), Qt::RightButton, Qt::NoModifier, At(10, 60));
    EXPECT_EQ(host.Bytes(), emptied);
    EXPECT_EQ(services.edits, 0);
}

TEST_F(RollFixture, RightClickEditsTheNoteAsOneUndoStep)
{
    Open({Note(67, 0, 480)});
    QTest::mouseClick(pane.get(), Qt::RightButton, Qt::NoModifier, At(10, 60));
    EXPECT_EQ(services.edits, 1);
    EXPECT_EQ(Notes(), (std::vector<std::array<uint32_t, 4>> {{67, 0, 480, 33}}));
    EXPECT_EQ(owner.menus, 0);
    UndoToSaved();
    services.editAnswer = 2; // cancelled: nothing recorded
    Paint();
    QTest::mouseClick(pane.get(), Qt::RightButton, Qt::NoModifier, At(10, 60));
    EXPECT_FALSE(host.history.CanUndo());
    // Empty space: the owner's menu.
    QTest::mouseClick(pane.get(), Qt::RightButton, Qt::NoModifier, At(300, 60));
    EXPECT_EQ(owner.menus, 1);
}

TEST_F(RollFixture, TheMarginRightClickOpensTheAssistDialog)
{
    Open({});
    struct Case {
        std::function<void(TScaleAssistDialog*)> choose;
        int32_t mode, key, root, type;
    };
    const Case cases[] = {
        {[](TScaleAssistDialog* d) { d->KeyList()->setCurrentRow(2); }, 1, 2, 0, 0},
        {[](TScaleAssistDialog* d) { d->ChordList()->setCurrentRow(1); }, 0, 2, 0, 1},
        {[](TScaleAssistDialog* d) { d->RootList()->setCurrentRow(9); }, 0, 2, 9, 1},
        {[](TScaleAssistDialog* d) { d->ModeButton(2)->setChecked(true); }, 2, 2, 9, 1},
    };
    for (const Case& c : cases) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TScaleAssistDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            opened = true;
            EXPECT_EQ(dialog->windowTitle(), QString("コード／スケールアシスト"));
            // Opens on the pane's settings.
            EXPECT_TRUE(dialog->ModeButton(pane->assistMode)->isChecked());
            EXPECT_EQ(dialog->KeyList()->currentRow(), pane->scaleKey);
            c.choose(dialog);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(pane.get(), Qt::RightButton, Qt::NoModifier, At(-20, 60));
        EXPECT_TRUE(opened);
        EXPECT_EQ(pane->assistMode, c.mode);
        EXPECT_EQ(pane->scaleKey, c.key);
        EXPECT_EQ(pane->chordRoot, c.root);
        EXPECT_EQ(pane->chordType, c.type);
    }
}

TEST_F(RollFixture, RowLabelsSpellByTheKeyAndNameDrums)
{
    Open({});
    TimeSignature flats;
    flats.measure = 2;
    flats.numerator = 4;
    flats.denominator = 4;
    flats.key = 9; // one flat
    host.song.conductor.Set(flats);
    EXPECT_EQ(pane->RowLabel(1, 127 - 61), QString("C# 4 [ 61]"));
    EXPECT_EQ(pane->RowLabel(2, 127 - 61), QString("Db 4 [ 61]"));
    EXPECT_EQ(pane->RowLabel(1, 127 - 0), QString(" C-1 [  0]"));

    InstrumentEntry drum;
    drum.kind = 'N';
    drum.msb = 127;
    drum.note = 36;
    drum.name = "Kick";
    services.module.instruments.push_back(drum);
    host.song.Track(1).mode = TPianorollWindow::Rhythm;
    host.song.Track(1).drumBankMsb = 127;
    Broadcast(Notification::TrackHeader, 1, 0);
    EXPECT_EQ(pane->RowLabel(1, 127 - 36), QString("Kick"));
    EXPECT_EQ(pane->RowLabel(1, 127 - 37), QString());
}

// Gates stay within 1-65535 whatever the drag: edge drags of a live
// selection, stretches to a huge width and length grids that snap to the start.
TEST_F(RollFixture, GatesNeverWrap)
{
    owner.mode = PaneOwner::RangeSelect;
    Open({Note(67, 0, 480), Note(66, 0, 65000)});
    Drag(pane.get(), At(0, 60), {At(60, 61)}); // 0 .. 720, rows 60-61
    ASSERT_TRUE(pane->selectionLive);
    Drag(pane.get(), At(72, 60), {At(40, 60), At(13, 60)}); // the edge to 120: -600 ticks
    EXPECT_EQ(Notes(), (std::vector<std::array<uint32_t, 4>> {{67, 0, 1, 100}, {66, 0, 64400, 100}}));
    UndoToSaved();
    Paint();
    Drag(pane.get(), At(0, 60), {At(60, 61)});
    pane->SetZoom(1); // 480 ticks a pixel: the edge moved 400 px right is 192,000 ticks
    Paint();
    Drag(pane.get(), At(1, 60), {At(200, 60), At(401, 60)});
    EXPECT_EQ(Notes(), (std::vector<std::array<uint32_t, 4>> {{67, 0, 65535, 100}, {66, 0, 65535, 100}}));
    UndoToSaved();

    owner.mode = PaneOwner::Draw;
    pane->SetZoom(48);
    owner.lengthGrid = 960;
    Paint();
    Drag(pane.get(), At(45, 60), {At(20, 60), At(10, 60)}); // end 100 snaps back to the start
    EXPECT_EQ(Notes().front(), (std::array<uint32_t, 4> {67, 0, 1, 100}));
    UndoToSaved();
    owner.lengthGrid = -1;
}

// A note that began left of the view is drawn from its start, but the
// keyboard in the margin stays as it is.
TEST_F(RollFixture, NotesThatBeganLeftOfTheViewStayOutOfTheMargin)
{
    Open({Note(62, 0, 1920), Note(63, 0, 1920)});
    pane->SetLeftEdge(Position(0, 960), true);
    const QImage image = Paint();
    const int white = (127 - 62 - 50) * 12 + 3, black = (127 - 63 - 50) * 12 + 3;
    EXPECT_EQ(image.pixelColor(60, white), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, black), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(60, black), QColor(Qt::white));
    // The notes go on in the content: purple frame at the top, fill inside.
    EXPECT_EQ(image.pixelColor(100 + 20, (127 - 62 - 50) * 12), QColor(128, 0, 128));
    EXPECT_EQ(image.pixelColor(100 + 20, white), QColor(255, 54, 255));
}

// While a note is dragged the picture leaves it out and the feedback shows it
// under the pointer; over a note's right end the pointer becomes the resize arrow.
TEST_F(RollFixture, DragFeedbackReplacesTheGrabbedNoteUntilTheRelease)
{
    Open({Note(67, 0, 480)});
    const QColor fill(255, 54, 255), white(255, 255, 255);
    const auto middle = [](int note) { return (127 - note - 50) * 12 + 6; };
    Hover(pane.get(), At(45, 60));
    EXPECT_EQ(pane->QWidget::cursor().shape(), Qt::SizeHorCursor);
    Hover(pane.get(), At(10, 60));
    EXPECT_EQ(pane->QWidget::cursor().shape(), Qt::ArrowCursor);

    QTest::mousePress(pane.get(), Qt::LeftButton, Qt::NoModifier, At(10, 60));
    QTest::mouseMove(pane.get(), At(110, 63));
    QImage image = Paint();
    EXPECT_EQ(image.pixelColor(100 + 20, middle(67)), white); // the picture without the grabbed note
    EXPECT_EQ(image.pixelColor(100 + 120, middle(64)), fill); // the feedback at x 100, note 64
    EXPECT_EQ(pane->FeedbackRect(), QRect(100, (127 - 64) * 12, 48, 12));
    QTest::mouseRelease(pane.get(), Qt::LeftButton, Qt::NoModifier, At(110, 63));
    image = Paint();
    EXPECT_EQ(image.pixelColor(100 + 120, middle(64)), fill); // now drawn from the list: 64 at 960
    EXPECT_EQ(Notes(), (std::vector<std::array<uint32_t, 4>> {{64, 960, 480, 100}}));
    UndoToSaved();
}
