// The event list inside a track window, driven with real keys and mouse
// events: rows and their texts, separators, ranges, navigation, cell typing,
// single-key inserts, templates, and undo after every kind of edit.
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "TrackWindowFixture.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "config/PluginBlockView.h"
#include "config/PluginManager.h"
#include "dialogs/TDrumNoteSelect.h"
#include "dialogs/TNoteDialog.h"
#include "formats/EventRowText.h"
#include "resources/CommandIds.h"

namespace {
// Builds one line of the instrument list in fixed columns: the kind, a space, then four numbers
// padded to four places each. The name therefore starts at column 18. Line('N', 0, 127, 0, 36,
// "Kick") gives "N 0   127 1   36  Kick".
std::string Line(char kind, int lsb, int msb, int program, int note, const std::string& name)
{
    // The four padded numbers take 18 characters with the kind and the space, so 32 bytes hold the
    // head as long as each number keeps to its column. The name is appended as a std::string and
    // has no such limit.
    char head[32];
    // Programs in the file count from 1.
    std::snprintf(head, sizeof head, "%c %-4d%-4d%-4d%-4d", kind, lsb, msb, program + 1, note);
    return head + name + "\n";
}

// A host with a small module 0: named controls (one with a display offset and
// a gate), a program name, and drum note names in two drum sets.
struct ListHost : FakeHost {
    // Declared before modules, which is built with a pointer to it. Members are destroyed in
    // reverse order, so the file source outlives the manager that reads from it.
    MemoryFileSource files;
    ModuleManager modules {&files};
    // The log of events sent at once, in order. A test clears it before the keys it wants to
    // watch.
    std::vector<std::string> sent;

    // All the files must be in the memory source before LoadModules reads the directory. The .mtb
    // file names the other two, so the names in it have to match those passed to Add.
    ListHost()
    {
        // Bank 0/0 holds the program "Honky", stored as 4 and written as 5. Bank 0/127 is the drum
        // bank: note 36 is "Kick" in the set of program 0 and "PowerKick" in that of program 16,
        // so a test can tell which set was looked up.
        files.Add("m/list.txt",
            "header\n" + Line('M', 0, 0, 4, 0, "Honky") + Line('D', 0, 127, 0, 0, "Standard")
                + Line('N', 0, 127, 0, 36, "Kick") + Line('N', 0, 127, 0, 38, "Snare")
                + Line('N', 0, 127, 16, 36, "PowerKick"));
        // Control 10 is stored as 0 to 127 but shown 64 lower, so a stored 74 reads 10 and a typed
        // -64 stores 0. Control 20 limits its gate to 1 to 50, and control 21 has no value to
        // show. The tests below count on these numbers.
        files.Add("m/ctl.txt",
            "[7]\nname=Volume\n[10]\nname=Pan\ndispname=Panpot\nvalue_min=-64\nvalue_max=63\nvalue_offset=64\n"
            "color=0x0000FF\n[20]\nname=Gated\ngate_name=Len\ngate_min=1\ngate_max=50\n[21]\nname=Silent\n"
            "value=none\n");
        files.Add("m/a.mtb", "[0]\ndescription=test\ninstruments=list.txt\nvcontrol=ctl.txt\n");
        modules.LoadModules("m");
    }
    const ModuleManager* Modules() const override { return &modules; }
    // Records the event as "track:kind:number:value" instead of playing it. Control 7 with value
    // 50 on track 1 becomes "1:130:7:50". Time and gate are left out, so a test cannot check them
    // here.
    void SendEventNow(int32_t track, const Event& e) override
    {
        sent.push_back(std::to_string(track) + ":" + std::to_string(e.kind) + ":" + std::to_string(e.number) + ":"
            + std::to_string(e.value));
    }
};

// Takes the time second, unlike the Event constructor, which wants the number before it. For a
// note the kind is the pitch itself: At(60, M1, 0, 100, 90) is note 60 at measure 1 with gate 100
// and velocity 90. A data block is set only when bytes are given.
Event At(uint8_t kind, uint32_t time, uint8_t number = 0, uint16_t gate = 0, uint16_t value = 0,
    std::vector<uint8_t> data = {})
{
    Event e(kind, number, time, gate, value);
    if (!data.empty())
        e.SetData(data);
    return e;
}

constexpr uint32_t M1 = 1920; // measure 1 at resolution 480 in 4/4

// Scrolls first, because visualItemRect is in viewport coordinates and a row out of view has no
// point there to click. The click goes to the viewport, where Qt item views take their mouse
// input.
void ClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Holds one host, one track window and its list. The host is declared first so that the window,
// which refers to it, is destroyed before it. Nearly every test starts with Open, moves with
// ToRow, sends keys or mouse events, then reads the stored events back through E.
struct EventListTest : ::testing::Test {
    ListHost host;
    std::unique_ptr<TTrackWindow> window;
    // Belongs to the window; it is null until Open has run and changes with each further call of
    // Open.
    TEventList* list = nullptr;

    // Stores the events on track 1, then builds a new window on them in place of any earlier one.
    // The end of track becomes one more event at endTime, so a track of two notes counts three
    // events. A failed ASSERT here leaves only Open, not the calling test.
    void Open(const std::vector<Event>& events, uint32_t endTime)
    {
        host.SetEvents(1, events, endTime);
        window = std::make_unique<TTrackWindow>(host, TTrackWindow::Mode::Editing);
        window->resize(1000, 500);
        window->show();
        window->activateWindow();
        // Qt gives a widget the keyboard focus only in an active window, so the wait has to come
        // before setFocus and the check of hasFocus below.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->ShowTrack(1);
        list = window->EventListPane();
        list->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(list->hasFocus());
    }
    EventList& Events() { return host.song.Events(1); }
    // The index counts stored events, not rows. Separators take rows of their own, so with a first
    // event in measure 1 the event at index 0 is in row 1.
    const Event& E(int32_t index) { return *Events().Get(index); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(list, Qt::Key(key), modifiers);
    }
    void Type(const char* text) { QTest::keyClicks(list, QString::fromLatin1(text)); }
    // Checks that the cursor really landed on the asked row, so that a wrong row number shows up
    // here and not as a puzzling edit later.
    void ToRow(int32_t row, int column)
    {
        list->SetCursor(row, column, true, false);
        ASSERT_EQ(list->CursorRow(), row);
    }
    // Gives a point one character into the column and 7 pixels into the row. The rows begin one
    // row height below the top edge, hence the + 1: with TopRow 0, row 3 is at 4 * RowHeight + 7.
    // The point depends on the present scroll position, so work it out after any scrolling.
    QPoint RowPoint(int32_t row, int column = TEventList::EventColumn)
    {
        const int x = (TEventList::Columns[column].start + 1) * list->CharacterWidth();
        return QPoint(x, (row - list->TopRow() + 1) * list->RowHeight() + 7);
    }
    // Gives a measure its own conductor entry with this key. The low bits count the accidentals
    // and 0x08 makes them flats: 2 is two sharps, 0x08 | 2 two flats.
    void SetKey(int measure, uint8_t key)
    {
        TimeSignature entry = host.song.conductor.Find(measure);
        // The found entry may carry another measure, so it is stamped with the wanted one before
        // Set stores it.
        entry.measure = static_cast<uint16_t>(measure);
        entry.key = key;
        host.song.conductor.Set(entry);
        host.song.Events(1).Normalize();
    }
    // Answers the next modal dialog with `drive` from inside its loop.
    static void WhenModal(std::function<void(QDialog&)> drive)
    {
        // Must be called before the action that opens the dialog, since that action does not
        // return until the dialog closes. The zero timer then fires inside the dialog's own event
        // loop. The callback often holds references to the test's locals, which therefore have to
        // live until the dialog is done.
        QTimer::singleShot(0, [drive] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
            // Closes a dialog that the callback left open, also when one of its ASSERTs returned
            // early. Without this the modal loop would keep the test waiting.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    // Lists the track's events in stored order as plain numbers. A control becomes 1000 plus its
    // number, so control 7 is 1007 and cannot be mixed up with note 7; other events give their
    // kind, which for a note is its pitch.
    std::vector<int> Kinds()
    {
        std::vector<int> kinds;
        for (int32_t i = 0; i < Events().Count(); ++i)
            kinds.push_back(E(i).kind == EVENT_CC ? 1000 + E(i).number : E(i).kind);
        return kinds;
    }
};
} // namespace

TEST_F(EventListTest, RowTextsOfEachKindWithTheModuleAndTheKey)
{
    // Only measure 2 gets the flats, so the same pitch 61 reads C# in measure 1 and Db in measure
    // 2.
    SetKey(2, 0x08 | 2); // measure 2: two flats
    // Rows 1 to 8 hold the eight events of measure 1, row 9 is the separator of measure 2, and
    // rows 10 and 11 are its notes. The end is at tick 13839, and 13839 / 1920 falls in measure 7,
    // so row 12 is the separator of that measure although measures 3 to 6 are empty.
    Open({At(61, M1), At(EVENT_CC, M1, 10, 0, 74), At(EVENT_CC, M1, 20, 7, 3), At(EVENT_CC, M1, 21, 0, 9),
             At(EVENT_CC, M1, 99, 0, 5), At(EVENT_PC, M1, 0, 0x0000, 4), At(EVENT_PC, M1, 0, 0x0102, 4),
             At(EVENT_TEXT, M1, 0, 0, 0, {'a', 'b'}), At(61, 2 * M1), At(36, 2 * M1)},
        2 * M1 + 9999);
    // Programs show one above the stored value, so 4 reads 5. The gate of a program change holds
    // its bank: 0 finds "Honky", while 0x0102, shown as 258, has no entry and falls back to
    // "Program". Control 99 is not in the control file and shows its number.
    struct Case {
        int row;
        const char* name;
        const char* gate;
        const char* value;
    } cases[] = {
        {0, "--- M1 -------------", "", ""},
        {1, "C# 4 [ 61]", "0", "0"},
        {2, "Panpot", "", "10"},
        {3, "Gated", "7", "3"},
        {4, "Silent", "", ""},
        {5, "CC:099", "", "5"},
        {6, "PC:Honky", "0", "5"},
        {7, "Program", "258", "5"},
        {8, "ab", "", ""}, // a text without its NUL ends with the block
        {10, "Db 4 [ 61]", "0", "0"},
        {11, "C  2 [ 36]", "0", "0"},
        {12, "--- M7 -------------", "", ""},
        {13, "End of track", "", ""},
    };
    for (const Case& c : cases) {
        const EventRowText row = list->RowText(c.row);
        EXPECT_EQ(row.name, c.name) << c.row;
        EXPECT_EQ(row.gate, c.gate) << c.row;
        EXPECT_EQ(row.value, c.value) << c.row;
    }
    EXPECT_EQ(list->RowText(2).colour, 0xFF0000u); // the control's colour (0x00BBGGRR)
    // The step is the distance to the next event, here from the last note to the end of track. The
    // two notes of measure 2 share a tick, so the first has step 0, padded to four places.
    EXPECT_EQ(list->RowText(11).step, "9999");
    EXPECT_EQ(list->RowText(10).step, "   0");

    // On a rhythm track the notes of its drum set show by name.
    host.song.Track(1).mode = TRACK_RHYTHM;
    // Bank 0/127 with program 0 selects the set in which note 36 is "Kick". RowText looks the
    // names up on each call, so changing the track's settings shows at once, with no rebuild in
    // between.
    host.song.Track(1).drumBankLsb = 0;
    host.song.Track(1).drumBankMsb = 127;
    host.song.Track(1).drumProgram = 0;
    EXPECT_EQ(list->RowText(11).name, "Kick :36");
    EXPECT_EQ(list->RowText(10).name, "Db 4 [ 61]"); // unnamed in the set
    host.song.Track(1).drumProgram = 16;
    EXPECT_EQ(list->RowText(11).name, "PowerKick :36");
}

// RowEntry tells the two sorts of row apart by sign: zero or more is an event index, a negative
// number is the separator of that measure. Measure 0 has no negative form and gets no separator.
TEST_F(EventListTest, SeparatorsOnlyInFrontOfLaterMeasuresWithShownEvents)
{
    // Both notes and the end are in measure 0, so there are three rows and each is an event.
    Open({At(60, 0), At(62, 100)}, 200);
    EXPECT_EQ(list->RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_GE(list->RowEntry(r), 0);

    host.SetEvents(1, {At(60, 0), At(EVENT_CC, 2 * M1, 7, 0, 100), At(60, 2 * M1 + 10)}, 3 * M1);
    // The track's events were replaced behind the open window, so the change is announced before
    // the rows are read.
    Broadcast(Notification::TrackEvents, 1, -1);
    std::vector<int32_t> all;
    for (int r = 0; r < list->RowCount(); ++r)
        all.push_back(list->RowEntry(r));
    EXPECT_EQ(all, (std::vector<int32_t> {0, -2, 1, 2, -3, 3})); // the end at measure 3 gets its separator

    // With only control 7 shown: that control and the end.
    EditDisplayFilter filter;
    // Both settings are needed: allEvents off makes the mask count, and the mask then lets control
    // 7 through.
    filter.allEvents = false;
    filter.controlMask.set(7);
    window->DisplayFilter() = filter;
    list->RebuildRows();
    std::vector<int32_t> entries;
    for (int r = 0; r < list->RowCount(); ++r)
        entries.push_back(list->RowEntry(r));
    // The hidden notes leave gaps, but the remaining entries keep their event indices, 1 and 3.
    // The end stays whatever the filter says, and its separator with it.
    EXPECT_EQ(entries, (std::vector<int32_t> {-2, 1, -3, 3}));
}

// The twelve notes are all in measure 0, so a row number is also an event index. The row under the
// pointer is left out when dragging down but taken in when dragging up: 5 to 8 selects 5, 6 and 7,
// while 8 to 5 selects 5 to 8.
TEST_F(EventListTest, DraggingDownSelectsUpToTheRowAboveAndUpIncludesBothEnds)
{
    std::vector<Event> notes;
    for (int i = 0; i < 12; ++i)
        notes.push_back(At(60, static_cast<uint32_t>(i * 10)));
    Open(notes, 200);
    struct Case {
        int from;
        int to;
        int first;
        int last;
    } cases[] = {{5, 8, 5, 7}, {8, 5, 5, 8}};
    for (const Case& c : cases) {
        // Press, move and release are sent one by one, as the range grows on the move and is
        // settled on the release.
        QTest::mousePress(list, Qt::LeftButton, {}, RowPoint(c.from));
        QTest::mouseMove(list, RowPoint(c.to));
        QTest::mouseRelease(list, Qt::LeftButton, {}, RowPoint(c.to));
        const EditSelection& selection = host.edit.Selection();
        ASSERT_TRUE(selection.IsActiveOnTrack(1));
        // Checks every note, not just the expected ones, so that an extra selected row is found as
        // well.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(IsSelected(&selection.mask, i), i >= c.first && i <= c.last)
                << c.from << "->" << c.to << " " << i;
        // The anchor exists only while a drag is going on; -1 means there is none.
        EXPECT_EQ(list->AnchorRow(), -1);
    }
    // A plain click clears the selection and moves the edit cursor.
    QTest::mouseClick(list, Qt::LeftButton, {}, RowPoint(3));
    EXPECT_FALSE(host.edit.Selection().active);
    EXPECT_EQ(host.edit.EditCursor(), E(3).GetPosition());
}

TEST_F(EventListTest, ShiftPressBelowTheLastRowStaysInTheRowTable)
{
    // Gives three rows: two notes and the end. The press at row 15 below is far past them.
    Open({At(60, 0), At(62, 10)}, 20);
    ToRow(0, TEventList::EventColumn);
    QTest::mouseClick(list, Qt::LeftButton, Qt::ShiftModifier, RowPoint(15));
    // The range's end is held inside the row table, since the row under the pointer does not
    // exist. Both notes are still selected.
    EXPECT_LT(list->EndRow(), list->RowCount());
    const EditSelection& selection = host.edit.Selection();
    ASSERT_TRUE(selection.IsActiveOnTrack(1));
    EXPECT_TRUE(IsSelected(&selection.mask, 0));
    EXPECT_TRUE(IsSelected(&selection.mask, 1));
    EXPECT_FALSE(IsSelected(&selection.mask, 2)); // never the end
}

TEST_F(EventListTest, ShiftArrowsExtendAndOtherKeysClearTheRange)
{
    std::vector<Event> notes;
    for (int i = 0; i < 6; ++i)
        notes.push_back(At(60, static_cast<uint32_t>(i * 10)));
    Open(notes, 100);
    // Two steps from row 1 put the cursor on row 3 and select rows 1 and 2. As with the mouse, the
    // row the cursor has reached is not part of a downward range.
    ToRow(1, TEventList::EventColumn);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->CursorRow(), 3);
    const EditSelection& selection = host.edit.Selection();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(IsSelected(&selection.mask, i), i == 1 || i == 2) << i;
    // Any move without Shift would need to drop the range; Home stands for them here.
    Key(Qt::Key_Home);
    EXPECT_FALSE(host.edit.Selection().active);
}

TEST_F(EventListTest, ArrowsSkipSeparatorsAndWrapColumnsPageKeysMoveByAPage)
{
    std::vector<Event> events {At(60, 0)};
    // One control in each measure gives each its own separator, so event m is in row 2 * m and the
    // odd rows in between are separators. Sixty of them make the list longer than one page.
    for (int m = 1; m <= 60; ++m)
        events.push_back(At(EVENT_CC, static_cast<uint32_t>(m) * M1, 7, 0, 100));
    Open(events, 61 * M1);
    ToRow(0, TEventList::EventColumn);
    Key(Qt::Key_Down); // over the separator of measure 1
    EXPECT_EQ(list->CursorRow(), 2);
    EXPECT_EQ(list->CursorEventIndex(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(list->CursorRow(), 0);
    // Right from the event column of a control skips its gate column only when it has none.
    ToRow(2, TEventList::EventColumn);
    // Control 7 does have a gate column to stop at, so two steps lead to the value column and the
    // third goes on to the next event.
    Key(Qt::Key_Right);
    EXPECT_EQ(list->CursorColumn(), TEventList::GateColumn);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right); // from the value column to the position of the next event
    EXPECT_EQ(list->CursorColumn(), TEventList::PositionColumn);
    EXPECT_EQ(list->CursorEventIndex(), 2);
    // Left is the exact way back: from the position column to the value column of the event
    // before.
    Key(Qt::Key_Left);
    EXPECT_EQ(list->CursorColumn(), TEventList::ValueColumn);
    EXPECT_EQ(list->CursorEventIndex(), 1);

    const int32_t page = list->VisibleRows();
    ToRow(2, TEventList::EventColumn);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(list->TopRow(), page);
    // Only a lower bound, because the row one page down may be a separator. With an odd page size
    // 2 + page is odd, and the cursor has to go past it to an event.
    EXPECT_GE(list->CursorRow(), 2 + page);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(list->TopRow(), 0);
}

// All 200 notes are in measure 0, so rows and event indices are the same and the expected top rows
// can be worked out from the event alone.
TEST_F(EventListTest, GoToEventKeepsFourRowsOfMarginAndForceTopPutsTheRowNearTheTop)
{
    std::vector<Event> notes;
    for (int i = 0; i < 200; ++i)
        notes.push_back(At(60, static_cast<uint32_t>(i)));
    Open(notes, 300);
    const int32_t visible = list->VisibleRows();
    list->GoToEvent(2, -1, false); // within the first rows: no scroll
    EXPECT_EQ(list->TopRow(), 0);
    list->GoToEvent(100, -1, false);
    // Scrolls just far enough to make row 100 the fourth from the bottom. With 20 visible rows the
    // top becomes 84 and the last row shown is 103.
    EXPECT_EQ(list->TopRow(), 100 - visible + 4);
    list->GoToEvent(150, -1, true);
    // The forced form ignores whether the row is already in view and puts it four rows below the
    // top: 150 - 4 = 146.
    EXPECT_EQ(list->TopRow(), 146);
    // Row 147 is in view, but only one row below the top, which is inside the margin. The list
    // therefore scrolls back to 147 - 4 = 143.
    list->GoToEvent(147, -1, false); // near the top: 4 rows above it
    EXPECT_EQ(list->TopRow(), 143);
    EXPECT_EQ(list->CursorEventIndex(), 147);
    EXPECT_EQ(host.edit.EditCursor(), E(147).GetPosition());
    // Following playback: notification 256 for this track moves the cursor.
    Broadcast(Notification::Played, 1, 20);
    EXPECT_EQ(list->CursorEventIndex(), 20);
    // The playback position is placed by the same margin, 20 - 4 = 16.
    EXPECT_EQ(list->TopRow(), 16);
    // A position on another track must leave this list where it is.
    Broadcast(Notification::Played, 2, 40);
    EXPECT_EQ(list->CursorEventIndex(), 20);
}

// Each case starts from a new song, puts the cursor in one cell, sends its keys and looks at the
// stored events. Refused input is covered by expecting the old value.
TEST_F(EventListTest, TypedKeysLeaveTheseEvents)
{
    struct Case {
        const char* what;
        std::vector<Event> events;
        uint8_t key; // conductor key of measure 1
        // Row 0 is the separator of measure 1, so row 1 is the first event in each case.
        int row;
        int column;
        std::function<void(EventListTest&)> keys;
        std::function<void(EventListTest&)> check;
    };
    // Makes a step that types the text and commits it with Return. Only the pointer is captured,
    // which is enough because the callers pass string literals.
    auto type = [](const char* text) {
        return [text](EventListTest& t) {
            t.Type(text);
            t.Key(Qt::Key_Return);
        };
    };
    // Note 64 and note 67, a quarter apart. The gate of 100 differs from that step, so a test can
    // see which of the two an edit changed.
    const std::vector<Event> twoNotes {At(64, M1, 0, 100, 90), At(67, M1 + 480, 0, 100, 90)};
    // In the time cells *n is a note length of 1920 / n ticks: *4 is 480, a dot adds half for 720,
    // and ^ adds a second length, so *4^8 is 480 + 240. A letter follows the key unless a sign is
    // typed: F gives 66 in two sharps, F- gives 65. B9 would be 131 and is past the top note 127,
    // so it is refused.
    const Case cases[] = {
        {"*4. step", twoNotes, 0, 1, TEventList::StepColumn, type("*4."),
            [](EventListTest& t) { EXPECT_EQ(t.E(1).time - t.E(0).time, 720u); }},
        {"*4^8 step", twoNotes, 0, 1, TEventList::StepColumn, type("*4^8"),
            [](EventListTest& t) { EXPECT_EQ(t.E(1).time - t.E(0).time, 720u); }},
        {"*0 step", twoNotes, 0, 1, TEventList::StepColumn, type("*0"),
            [](EventListTest& t) { EXPECT_EQ(t.E(1).time, t.E(0).time); }},
        {"ticks step", twoNotes, 0, 1, TEventList::StepColumn, type("100"),
            [](EventListTest& t) {
                // A step is not stored in the event. Typing one moves what follows, so the second
                // note comes to lie 100 ticks after the first.
                EXPECT_EQ(t.E(1).time - t.E(0).time, 100u);
                // A typed step, gate or velocity is also kept by the host as the default for the
                // next note entered.
                EXPECT_EQ(t.host.NoteEntry().step, 100);
            }},
        {"D in two sharps", twoNotes, 2, 1, TEventList::EventColumn, type("D"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 62); }},
        {"F in two sharps", twoNotes, 2, 1, TEventList::EventColumn, type("F"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 66); }},
        {"F- in two sharps", twoNotes, 2, 1, TEventList::EventColumn, type("F-"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 65); }},
        {"B in two flats is B flat", twoNotes, 0x08 | 2, 1, TEventList::EventColumn, type("B"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 70); }},
        {"C4 names the octave", twoNotes, 0, 1, TEventList::EventColumn, type("C4"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 60); }},
        {"B9 is refused", twoNotes, 0, 1, TEventList::EventColumn, type("B9"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 64); }},
        {"128 is refused", twoNotes, 0, 1, TEventList::EventColumn, type("128"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 64); }},
        {"R makes a rest", twoNotes, 0, 1, TEventList::EventColumn, type("R"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, EVENT_REST); }},
        {"Ctrl+Up at 127", {At(127, M1)}, 0, 1, TEventList::EventColumn,
            [](EventListTest& t) { t.Key(Qt::Key_Up, Qt::ControlModifier); },
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 127); }},
        {"Ctrl+Shift+Down an octave", twoNotes, 0, 1, TEventList::EventColumn,
            [](EventListTest& t) { t.Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier); },
            [](EventListTest& t) { EXPECT_EQ(t.E(0).kind, 52); }},
        {"Ctrl+Up on a pan value stops at its top", {At(EVENT_CC, M1, 10, 0, 127)}, 0, 1, TEventList::ValueColumn,
            [](EventListTest& t) { t.Key(Qt::Key_Up, Qt::ControlModifier); },
            [](EventListTest& t) { EXPECT_EQ(t.E(0).value, 127); }},
        {"velocity", twoNotes, 0, 1, TEventList::ValueColumn, type("77"),
            [](EventListTest& t) {
                EXPECT_EQ(t.E(0).value, 77);
                EXPECT_EQ(t.host.NoteEntry().velocity, 77);
            }},
        {"velocity 200 is refused", twoNotes, 0, 1, TEventList::ValueColumn, type("200"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).value, 90); }},
        {"pan shown 10 stores 74", {At(EVENT_CC, M1, 10, 0, 64)}, 0, 1, TEventList::ValueColumn, type("10"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).value, 74); }},
        {"pan -64 stores 0", {At(EVENT_CC, M1, 10, 0, 64)}, 0, 1, TEventList::ValueColumn, type("-64"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).value, 0); }},
        {"gate outside the control's range", {At(EVENT_CC, M1, 20, 5, 0)}, 0, 1, TEventList::GateColumn, type("51"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).gate, 5); }},
        {"note gate *8", twoNotes, 0, 1, TEventList::GateColumn, type("*8"),
            [](EventListTest& t) {
                // An eighth, 1920 / 8 = 240.
                EXPECT_EQ(t.E(0).gate, 240);
                EXPECT_EQ(t.host.NoteEntry().gate, 240);
            }},
        {"note gate 0 becomes 1", twoNotes, 0, 1, TEventList::GateColumn, type("0"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).gate, 1); }},
        {"program 5", {At(EVENT_PC, M1, 0, 0xFFFF, 0)}, 0, 1, TEventList::EventColumn, type("5"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).value, 4); }},
        {"program 0 is refused", {At(EVENT_PC, M1, 0, 0xFFFF, 3)}, 0, 1, TEventList::EventColumn, type("0"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).value, 3); }},
        {"program 129 is refused", {At(EVENT_PC, M1, 0, 0xFFFF, 3)}, 0, 1, TEventList::EventColumn, type("129"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).value, 3); }},
        {"control number keeps the low byte", {At(EVENT_CC, M1, 7, 0, 0)}, 0, 1, TEventList::EventColumn, type("266"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).number, 10); }},
        {"position 2:10", twoNotes, 0, 1, TEventList::PositionColumn, type("2:10"),
            [](EventListTest& t) {
                // The new position is behind the note at tick 480 of measure 1, so the moved note
                // changes places with it and is now at index 1.
                EXPECT_EQ(t.E(1).kind, 64);
                EXPECT_EQ(t.E(1).GetPosition(), Position(2, 10));
            }},
        {"position :5 keeps the measure", twoNotes, 0, 1, TEventList::PositionColumn, type(":5"),
            [](EventListTest& t) { EXPECT_EQ(t.E(0).GetPosition(), Position(1, 5)); }},
        {"F4 sets the step", twoNotes, 0, 1, TEventList::EventColumn, [](EventListTest& t) { t.Key(Qt::Key_F4); },
            [](EventListTest& t) {
                // In the event column a length key sets the step and leaves the gate at 100; in
                // the gate column, as in the next case, it sets the gate and leaves the step at
                // 480.
                EXPECT_EQ(t.E(1).time - t.E(0).time, 240u);
                EXPECT_EQ(t.E(0).gate, 100);
            }},
        {"F3 in the gate column sets the gate", twoNotes, 0, 1, TEventList::GateColumn,
            [](EventListTest& t) { t.Key(Qt::Key_F3); },
            [](EventListTest& t) {
                EXPECT_EQ(t.E(0).gate, 480);
                EXPECT_EQ(t.E(1).time - t.E(0).time, 480u);
            }},
        {"Shift+F7 both times 3/2", twoNotes, 0, 1, TEventList::EventColumn,
            [](EventListTest& t) { t.Key(Qt::Key_F7, Qt::ShiftModifier); },
            [](EventListTest& t) {
                // Gate and step are scaled together: 100 * 3 / 2 = 150 and 480 * 3 / 2 = 720.
                EXPECT_EQ(t.E(0).gate, 150);
                EXPECT_EQ(t.E(1).time - t.E(0).time, 720u);
            }},
        {"Esc changes nothing", twoNotes, 0, 1, TEventList::EventColumn,
            [](EventListTest& t) {
                t.Type("C4");
                t.Key(Qt::Key_Escape);
            },
            [](EventListTest& t) {
                EXPECT_EQ(t.E(0).kind, 64);
                EXPECT_EQ(t.list->EditColumn(), -1);
                // Typing alone must make no undo record; only the commit does.
                EXPECT_FALSE(t.host.history.CanUndo());
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.song.NewSong();
        // Keeps the edits of earlier cases out of CanUndo, which the Esc case relies on.
        host.history.Clear();
        // The key goes in before Open, so that the list is built with it already in place.
        SetKey(1, c.key);
        Open(c.events, 3 * M1);
        ToRow(c.row, c.column);
        c.keys(*this);
        // Whether the input was taken or refused, no cell may stay open afterwards.
        EXPECT_EQ(list->EditColumn(), -1);
        c.check(*this);
    }
}

// Compares the whole saved song, so a side effect on another event or on the end of track is found
// too. Each case states how many undo steps its edit is worth.
TEST_F(EventListTest, UndoAfterEveryEditGivesTheSavedBytesOfBefore)
{
    struct Case {
        const char* what;
        int row;
        int column;
        std::function<void(EventListTest&)> edit;
        // One for a single edit. Two where a key first inserts an event and the typed text is then
        // committed as a change of its own.
        int undoSteps;
    };
    auto key
        = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return [k, m](EventListTest& t) { t.Key(k, m); }; };
    auto typed = [](const char* text) {
        return [text](EventListTest& t) {
            t.Type(text);
            t.Key(Qt::Key_Return);
        };
    };
    // For keys that insert an event. Escape closes a cell the insert may have opened, but the
    // insert itself stays and has to be undone.
    auto insertThenEscape = [](const char* text) {
        return [text](EventListTest& t) {
            t.Type(text);
            t.Key(Qt::Key_Escape);
        };
    };
    auto command = [](int id) { return [id](EventListTest& t) { t.window->DoCommand(id); }; };
    const Case cases[] = {
        {"cell", 2, TEventList::EventColumn, typed("D5"), 1},
        {"step", 2, TEventList::StepColumn, typed("*2"), 1},
        {"position", 2, TEventList::PositionColumn, typed("3:100"), 1},
        {"Ctrl+Up", 2, TEventList::ValueColumn, key(Qt::Key_Up, Qt::ControlModifier), 1},
        {"Ctrl+Down on the position", 2, TEventList::PositionColumn, key(Qt::Key_Down, Qt::ControlModifier), 1},
        {"F2", 2, TEventList::EventColumn, key(Qt::Key_F2), 1},
        {"Backspace", 4, TEventList::EventColumn, key(Qt::Key_Backspace), 1},
        {"Insert", 2, TEventList::EventColumn,
            [](EventListTest& t) {
                // Escape ends the typing, not the insert, so exactly one record remains.
                t.Key(Qt::Key_Insert);
                t.Key(Qt::Key_Escape);
            },
            1},
        {"'/' then a number", 2, TEventList::EventColumn,
            [](EventListTest& t) {
                // The slash inserts a control and opens its number cell, the digits go into that
                // cell, and Return commits them as the second record.
                t.Type("/10");
                t.Key(Qt::Key_Return);
            },
            2},
        {"'X'", 2, TEventList::EventColumn, insertThenEscape("X"), 1},
        {"'M'", 2, TEventList::EventColumn, insertThenEscape("M"), 1},
        {"Enter on the end", 5, TEventList::EventColumn, key(Qt::Key_Return), 1},
        {"a letter on the end", 5, TEventList::EventColumn, typed("E"), 2},
        {"Filter,Vib,EG template", 2, TEventList::EventColumn, command(Cmd::InsertFilterTemplate), 1},
        {"part EQ template", 2, TEventList::EventColumn, command(Cmd::InsertPartEqTemplate), 1},
        {"insert note command", 2, TEventList::EventColumn,
            [](EventListTest& t) {
                t.window->DoCommand(Cmd::InsertNote);
                t.Key(Qt::Key_Escape);
            },
            1},
        {"Delete at the cursor row", 2, TEventList::EventColumn, command(Cmd::Delete), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.song.NewSong();
        host.history.Clear();
        // Row 1 is note 60 and row 2 note 64; row 3 is the separator of measure 2, row 4 note 67
        // and row 5 the end. The row numbers in the table depend on this layout.
        Open({At(60, M1, 0, 100, 90), At(64, M1 + 480, 0, 100, 90), At(67, 2 * M1, 0, 100, 90)}, 2 * M1 + 480);
        // Taken after Open, so that only the edit itself lies between the two states.
        const std::vector<uint8_t> before = host.Bytes();
        ToRow(c.row, c.column);
        c.edit(*this);
        // Makes sure the edit did something; otherwise the comparison after the undo would pass
        // for a key that was ignored.
        EXPECT_NE(host.Bytes(), before);
        for (int i = 0; i < c.undoSteps; ++i)
            host.history.Undo();
        EXPECT_EQ(host.Bytes(), before);
    }
}

TEST_F(EventListTest, ThreeEventsInsertedAtRowFiveAreOneUndoStep)
{
    std::vector<Event> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back(At(60, static_cast<uint32_t>(i * 10)));
    Open(notes, 100);
    const std::vector<uint8_t> before = host.Bytes();
    ToRow(5, TEventList::EventColumn);
    const Event a = At(EVENT_EXCLUSIVE, 0, 0, 0, 0, {0xF0, 1, 0xF7});
    const Event b = At(EVENT_EXCLUSIVE, 0, 0, 0, 0, {0xF0, 2, 0xF7});
    const Event c = At(EVENT_EXCLUSIVE, 0, 0, 0, 0, {0xF0, 3, 0xF7});
    // The three events carry time 0 but take the time of the cursor's event, 5 * 10 = 50. They go
    // in front of that note in the order given, and the count of inserted events comes back.
    EXPECT_EQ(list->InsertEventsAtCursor({&a, &b, &c}), 3);
    ASSERT_EQ(Events().Count(), 12);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(E(5 + i).kind, EVENT_EXCLUSIVE);
        // The second byte tells the three apart and so proves their order.
        EXPECT_EQ(E(5 + i).Data()[1], i + 1);
        EXPECT_EQ(E(5 + i).time, 50u);
    }
    // A single undo must take out all three.
    host.history.Undo();
    EXPECT_EQ(host.Bytes(), before);
}

// Each template is put in front of note 60, which has to stay next to last, before the end. The
// controls are not in numeric order, 177 before 176 for one, so the whole sequence is compared.
TEST_F(EventListTest, TemplatesEndInTheirFinalOrder)
{
    Open({At(60, M1)}, 2 * M1);
    ToRow(1, TEventList::EventColumn);
    window->DoCommand(Cmd::InsertPartEqTemplate);
    EXPECT_EQ(Kinds(), (std::vector<int> {EVENT_TEXT, 1175, 1177, 1176, 1178, 60, EVENT_END}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(E(i).value, 64);

    // Back to the single note, so that the next template starts from the same track.
    host.history.Undo();
    ToRow(1, TEventList::EventColumn);
    window->DoCommand(Cmd::InsertFilterTemplate);
    EXPECT_EQ(Kinds(),
        (std::vector<int> {EVENT_TEXT, EVENT_PC, 1007, 1010, 1091, 1093, 1094, 1073, 1144, 1072, 1074, 1071, 1143, 1140,
            1141, 1142, 60, EVENT_END}));
    // Read as a C string, so the stored text has to contain its NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(E(0).Data().data())), "Parameters");
    EXPECT_EQ(E(1).gate, 0);
    EXPECT_EQ(E(2).value, 100);
    EXPECT_EQ(E(4).value, 40);

    // The drum template: the notes chosen in the drum set's list, a later one in front.
    host.history.Undo();
    // Selects the drum set with named notes 36 and 38, whose names the dialog shows.
    host.song.Track(1).drumBankLsb = 0;
    host.song.Track(1).drumBankMsb = 127;
    host.song.Track(1).drumProgram = 0;
    ToRow(1, TEventList::EventColumn);
    QStringList shown;
    WhenModal([&](QDialog& dialog) {
        auto* select = qobject_cast<TDrumNoteSelect*>(&dialog);
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->windowTitle(), QStringLiteral("ドラムセットアップテンプレート"));
        // The position in the list is the note number. Note 37 has no name in this set, so its
        // text is empty.
        shown << select->List()->item(36)->text() << select->List()->item(37)->text();
        // Both clicks count: the second adds to the choice and does not replace it.
        ClickRow(select->List(), 36);
        ClickRow(select->List(), 38);
        dialog.accept();
    });
    window->DoCommand(Cmd::InsertDrumTemplate);
    // DoCommand returns only after the dialog has closed, so the texts have been collected by now.
    EXPECT_EQ(shown, (QStringList {QStringLiteral("Kick"), QString()}));
    // Each drum takes 17 events, a text and 16 controls. Two drums, the note and the end make 36.
    // The second block therefore starts at index 17.
    ASSERT_EQ(Events().Count(), 2 * 17 + 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(E(0).Data().data())), "Drum:Snare");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(E(17).Data().data())), "Drum:Kick");
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(E(1 + k).number, 200 + k);
        // The gate of these controls holds the drum note they belong to, 38 in the first block and
        // 36 in the second.
        EXPECT_EQ(E(1 + k).gate, 38);
        EXPECT_EQ(E(18 + k).gate, 36);
        EXPECT_EQ(E(18 + k).value, 64);
    }
    // Cancelled, nothing is inserted and no undo record is made.
    const int32_t count = Events().Count();
    // Rejecting must leave the count from before the command.
    WhenModal([](QDialog& dialog) { dialog.reject(); });
    window->DoCommand(Cmd::InsertDrumTemplate);
    EXPECT_EQ(Events().Count(), count);
}

TEST_F(EventListTest, SingleKeyInsertsAndWhereTheyLeaveTheCursor)
{
    struct Case {
        const char* keys;
        int kind;
        int number;
        uint16_t gate;
        uint16_t value;
        // The column whose cell is open after the key, or -1 when the insert leaves none open.
        int editColumn;
    } cases[] = {
        {"/", EVENT_CC, 0, 0, 0, TEventList::EventColumn},
        {"P", EVENT_PC, 0, 0xFFFF, 0, TEventList::ValueColumn},
        {"V", EVENT_CC, 7, 0, 100, TEventList::ValueColumn},
        {"T", EVENT_CC, CC_PITCH_BEND, 0, 8192, TEventList::ValueColumn},
        {"N", EVENT_WRD_ADVANCE, 0, 0, 0, -1},
        {"L", EVENT_LYRIC, 0, 0, 0, -1},
        {"X", EVENT_EXCLUSIVE, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        host.song.NewSong();
        Open({At(60, M1 + 5)}, 2 * M1);
        // The insert keys work from the position column too, where typed digits would mean a
        // position.
        ToRow(1, TEventList::PositionColumn);
        Type(c.keys);
        EXPECT_EQ(E(0).kind, c.kind);
        EXPECT_EQ(E(0).number, c.number);
        EXPECT_EQ(E(0).gate, c.gate);
        EXPECT_EQ(E(0).value, c.value);
        // The new event takes the time of the event under the cursor and goes in front of it, so
        // it gets index 0 and the cursor stays on it.
        EXPECT_EQ(E(0).time, M1 + 5);
        EXPECT_EQ(list->CursorEventIndex(), 0);
        EXPECT_EQ(list->EditColumn(), c.editColumn);
        Key(Qt::Key_Escape);
    }
    // Looks at the event left by the last pass of the loop, so the "X" case has to stay last in
    // the table. A new exclusive event already has its start and end bytes, F0 and F7.
    EXPECT_EQ(std::vector<uint8_t>(E(0).Data().begin(), E(0).Data().end()),
        (std::vector<uint8_t> {0xF0, 0x43, 0x10, 0x4C, 0xF7}));

    // A letter on the end inserts a note with the default step and edits it.
    host.SetNoteEntry({240, 60, 70});
    host.song.NewSong();
    Open({At(62, M1)}, M1 + 480);
    // Row 2 is the end of track. The new note goes in before it, and the end moves on by the
    // default step of 240, from 480 to 720 ticks into the measure.
    ToRow(2, TEventList::EventColumn);
    Type("G");
    Key(Qt::Key_Return);
    ASSERT_EQ(Events().Count(), 3);
    EXPECT_EQ(E(1).kind, 67);
    EXPECT_EQ(E(1).gate, 60);
    EXPECT_EQ(E(1).value, 70);
    EXPECT_EQ(E(2).time, M1 + 480 + 240);
    // A control edited in its cell is sent at once.
    host.sent.clear();
    ToRow(1, TEventList::EventColumn);
    // V inserts control 7 with value 100 and opens the value cell, where 50 replaces it.
    Type("V50");
    Key(Qt::Key_Return);
    EXPECT_EQ(E(0).value, 50);
    // Exactly one message: the insert with its first value of 100 sent nothing, only the committed
    // cell did.
    EXPECT_EQ(host.sent, (std::vector<std::string> {"1:130:7:50"}));
    // So is a program change, and a note is not.
    ToRow(1, TEventList::EventColumn);
    Type("P5");
    Key(Qt::Key_Return);
    // The two inserted events now take rows 1 and 2, so row 3 is note 62. Changing its velocity
    // adds nothing to the log.
    ToRow(3, TEventList::ValueColumn);
    Type("99");
    Key(Qt::Key_Return);
    EXPECT_EQ(E(0).value, 4);
    EXPECT_EQ(host.sent, (std::vector<std::string> {"1:130:7:50", "1:131:0:4"}));
}

// The dialog is accepted unchanged. Even so its velocity, gate and step become the defaults for
// new notes, and an undo record is made.
TEST_F(EventListTest, DoubleClickOpensTheNoteDialogAndRemembersItsValues)
{
    Open({At(60, M1, 0, 120, 100), At(62, M1 + 240)}, 2 * M1);
    WhenModal([](QDialog& dialog) {
        auto* note = qobject_cast<TNoteDialog*>(&dialog);
        ASSERT_NE(note, nullptr);
        dialog.accept();
    });
    QTest::mouseDClick(list, Qt::LeftButton, {}, RowPoint(1));
    EXPECT_EQ(host.NoteEntry().velocity, 100);
    EXPECT_EQ(host.NoteEntry().gate, 120);
    // The step offered is the distance to the next note, 240 ticks.
    EXPECT_EQ(host.NoteEntry().step, 240);
    EXPECT_TRUE(host.history.CanUndo());
}

TEST_F(EventListTest, TrackWindowRoutesDeleteMarksAndProperties)
{
    Open({At(60, M1), At(62, 2 * M1), At(64, 2 * M1 + 10)}, 3 * M1);
    // Delete without a selection deletes the cursor row's event.
    ToRow(3, TEventList::EventColumn);
    // Makes sure row 3 is note 62: row 2 is the separator of measure 2.
    ASSERT_EQ(list->CursorEventIndex(), 1);
    window->DoCommand(Cmd::Delete);
    ASSERT_EQ(Events().Count(), 3);
    EXPECT_EQ(E(1).kind, 64);
    // A marker jump puts the cursor on the first event of its measure.
    TimeSignature entry = host.song.conductor.Find(2);
    // Gives measure 2 its own conductor entry, so that there is a marker button to press. The
    // broadcast that follows announces the changed list.
    entry.measure = 2;
    host.song.conductor.Set(entry);
    Broadcast(Notification::ConductorList, 0, 0);
    ToRow(1, TEventList::EventColumn);
    // Marker buttons are numbered by the position of their entry in the conductor list, so the
    // index is looked up instead of being written as a number.
    window->DoCommand(TTrackWindow::MarkerButtonFirst + host.song.conductor.FindIndex(2));
    // The event is at tick 10, not on the bar line; the jump takes the first one found in the
    // measure.
    EXPECT_EQ(list->CursorEventIndex(), 1);
    EXPECT_TRUE(list->hasFocus());
    // F11 moves the player to the cursor event.
    host.calls.clear();
    Key(Qt::Key_F11);
    EXPECT_EQ(host.calls, (std::vector<std::string> {"play at 2:10"}));
    // The context menu's properties (4201) open the event's dialog.
    bool opened = false;
    // The callback only notes the dialog's type; WhenModal rejects it afterwards.
    WhenModal([&](QDialog& dialog) { opened = qobject_cast<TNoteDialog*>(&dialog) != nullptr; });
    window->DoCommand(Cmd::Properties);
    EXPECT_TRUE(opened);
    // 10004 hides the list; the insert commands are off then.
    window->DoCommand(Cmd::TrackEventList);
    CommandEnabler enabler;
    enabler.id = Cmd::InsertNote;
    window->EnableCommand(Cmd::InsertNote, enabler);
    EXPECT_FALSE(enabler.enabled);
}

TEST_F(EventListTest, WInsertsALyricPageAndOpensItsDialog)
{
    Open({At(60, M1)}, 2 * M1);
    ToRow(1, TEventList::EventColumn);
    bool shown = false;
    WhenModal([&](QDialog& dialog) {
        // The title is noted before accept, as DoCommand-like key handling returns only once the
        // dialog is gone.
        shown = dialog.windowTitle() == QStringLiteral("歌詞表示開始");
        dialog.accept();
    });
    Type("W");
    EXPECT_TRUE(shown);
    ASSERT_EQ(E(0).kind, EVENT_WRD_PAGE);
    // The size is fixed here as part of the stored form, so a change in the layout of this event
    // shows up in this test.
    ASSERT_EQ(E(0).Data().size(), 65u);
    EXPECT_EQ(E(0).Data()[4], 639 & 0xFF); // the default range, stored
    // Undo takes the page out again: the insert and the dialog's change are two steps.
    host.history.Undo();
    host.history.Undo();
    // Only the note and the end are left.
    EXPECT_EQ(Events().Count(), 2);
}

TEST_F(EventListTest, UInsertsWhatTheChosenPluginGenerates)
{
    // Plugins is virtual in the host, so a derived host can supply a manager for the test
    // directory. The fixture's own host is held by value and has none, which is why this test
    // builds a separate host and window.
    struct PluginHost : ListHost {
        PluginManager plugins {VARDEL_TEST_PLUGIN_DIR};
        const PluginManager* Plugins() const override { return &plugins; }
    };
    // The list's owner asks the host for its plug-ins: give this test's host some.
    auto withPlugins = std::make_unique<PluginHost>();
    withPlugins->SetEvents(1, {At(60, M1)}, 2 * M1);
    // Declared after the host it refers to, so it is destroyed first.
    TTrackWindow pluginWindow(*withPlugins, TTrackWindow::Mode::Editing);
    pluginWindow.resize(1000, 500);
    pluginWindow.show();
    pluginWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pluginWindow));
    pluginWindow.ShowTrack(1);
    TEventList* view = pluginWindow.EventListPane();
    view->setFocus();
    view->SetCursor(1, TEventList::EventColumn, true, false);
    const std::vector<uint8_t> before = withPlugins->Bytes();
    WhenModal([](QDialog& dialog) { dialog.accept(); }); // the first plug-in's first group: two blocks
    QTest::keyClicks(view, QStringLiteral("U"));
    EventList& events = withPlugins->song.Events(1);
    // Two generated blocks, the note and the end.
    ASSERT_EQ(events.Count(), 4);
    EXPECT_EQ(events.Get(0)->kind, EVENT_PLUGIN);
    // The two blocks differ in size, which shows that each came over whole and in order.
    EXPECT_EQ(events.Get(0)->Data().size(), 70u);
    EXPECT_EQ(events.Get(1)->Data().size(), 40u);
    EXPECT_EQ(events.Get(1)->time, M1);
    EXPECT_LE(view->RowText(1).name.size(), 32u); // a name without its NUL ends at the next field
    // Both blocks come from one key and go with one undo.
    withPlugins->history.Undo();
    EXPECT_EQ(withPlugins->Bytes(), before);
    // Cancelled, nothing is inserted.
    WhenModal([](QDialog& dialog) { dialog.reject(); });
    QTest::keyClicks(view, QStringLiteral("U"));
    EXPECT_EQ(events.Count(), 2);

    // Ctrl+Up and Ctrl+Down step the record's value through the plug-in, never below 0.
    WhenModal([](QDialog& dialog) { dialog.accept(); });
    QTest::keyClicks(view, QStringLiteral("U"));
    Event& made = *events.Get(0);
    // Clears the four bytes of the record's value in place, so that the steps below start from 0.
    std::fill(made.data.get() + 12, made.data.get() + 16, uint8_t {0});
    view->SetCursor(1, TEventList::ValueColumn, true, false);
    // Stepping down from 0 has to stay at 0; the value is unsigned and would otherwise wrap to a
    // huge number.
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(PluginBlockView::Value(made.Data()), 0u);
    // With Shift the step is 10 instead of 1.
    QTest::keyClick(view, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(PluginBlockView::Value(made.Data()), 10u);
}

TEST_F(EventListTest, DraggingBelowTheRowsScrollsAndRepeatsEvery200Milliseconds)
{
    std::vector<Event> notes;
    for (int i = 0; i < 200; ++i)
        notes.push_back(At(60, static_cast<uint32_t>(i)));
    Open(notes, 300);
    // Row 2 becomes the anchor and stays the upper end of the range while the list scrolls under
    // the pointer.
    QTest::mousePress(list, Qt::LeftButton, {}, RowPoint(2));
    const QPoint below(RowPoint(0).x(), list->height() + 20);
    QTest::mouseMove(list, below);
    // The move itself scrolls by one row at once, before the timer has run. The range then reaches
    // to the last visible row.
    EXPECT_EQ(list->TopRow(), 1);
    EXPECT_EQ(list->EndRow(), 1 + list->VisibleRows() - 1);
    // Time for three repeats with 100 milliseconds to spare. Together with the first scroll that
    // makes a top row of 4; the check below asks for 3, so one late tick does no harm.
    QTest::qWait(3 * TEventList::RepeatMilliseconds + 100);
    const int32_t top = list->TopRow();
    EXPECT_GE(top, 3); // the timer went on scrolling while the pointer stayed below
    // Sent from the same point below the list, so the range ends at the last visible row. As in
    // any downward drag, that row itself is left out.
    QTest::mouseRelease(list, Qt::LeftButton, {}, below);
    const int32_t last = top + list->VisibleRows() - 1;
    const EditSelection& selection = host.edit.Selection();
    EXPECT_TRUE(IsSelected(&selection.mask, 2));
    EXPECT_TRUE(IsSelected(&selection.mask, last - 1));
    EXPECT_FALSE(IsSelected(&selection.mask, last));
    EXPECT_FALSE(IsSelected(&selection.mask, 1));
}

TEST_F(EventListTest, TOnTheConductorTrackInsertsATempoAndSpaceOpensTheEventsDialog)
{
    Open({At(60, M1)}, 2 * M1);
    // Track 0 gets no events but its end, at measure 1, before the window is switched to it.
    host.SetEvents(0, {}, M1);
    window->ShowTrack(0);
    list->setFocus();
    ToRow(1, TEventList::EventColumn); // the end, behind the separator of measure 1
    // On this track T inserts a tempo, where on the others it inserts a pitch bend. The digits
    // then go into its value cell.
    Type("T90");
    Key(Qt::Key_Return);
    const EventList& conductorTrack = host.song.Events(0);
    // The tempo and the end; the tempo went in front of the end.
    ASSERT_EQ(conductorTrack.Count(), 2);
    EXPECT_EQ(conductorTrack.Get(0)->kind, EVENT_CC);
    EXPECT_EQ(conductorTrack.Get(0)->number, CC_TEMPO);
    EXPECT_EQ(conductorTrack.Get(0)->value, 90);

    window->ShowTrack(1);
    list->setFocus();
    ToRow(1, TEventList::EventColumn);
    QString title;
    // Only the title is taken; the dialog is rejected afterwards, so the note keeps its values.
    WhenModal([&](QDialog& dialog) { title = dialog.windowTitle(); });
    Key(Qt::Key_Space);
    EXPECT_EQ(title, QStringLiteral("Note"));
}
