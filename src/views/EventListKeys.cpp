// The event list's keyboard: the key and character tables while no cell is
// being edited, in-place cell editing with its parsing rules, and the insert
// commands of the "挿入(&I)" menu with their templates.
#include <QKeyEvent>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/AutoLock.h"
#include "base/TextCodec.h"
#include "config/ModuleManager.h"
#include "config/PluginBlockView.h"
#include "config/PluginManager.h"
#include "dialogs/TDrumNoteSelect.h"
#include "dialogs/TSelectPlugin.h"
#include "model/EditState.h"
#include "model/EventList.h"
#include "model/ParseLength.h"
#include "model/VDLFile.h"
#include "model/VDLTrack.h"
#include "resources/CommandIds.h"
#include "views/EventListOwner.h"
#include "views/TEventList.h"
#include "views/ViewDocument.h"

namespace {
// Function keys F1-F6: whole to thirty-second note, in 48ths of a quarter.
constexpr int FunctionLengths[6] = {192, 96, 48, 24, 12, 6};
// The gate given to a program change inserted with P or from the menu; the filter template gives
// its program change a gate of 0 instead.
constexpr uint16_t NoBank = 0xFFFF;
// The gate field has 16 bits, so lengths are limited to this before the cast; 65536 would
// otherwise wrap to 0.
constexpr int32_t MaxGate = 65535;

bool IsNoteOrRest(const Event& event) { return IsNoteKind(event.kind) || event.kind == EVENT_REST; }

// A whole decimal number (blanks around it and a leading minus allowed); none otherwise.
std::optional<int64_t> WholeNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // A leading plus is taken as well and changes nothing.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const size_t first = i;
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // Testing after each digit keeps n far inside 64 bits however long the text is, and lets
        // callers cast the result to int32_t without loss. "2147483647" passes, "2147483648" gives
        // none.
        if (n > INT32_MAX)
            return std::nullopt;
    }
    // Empty text, blanks or a sign alone hold no digit and give none, not 0, so callers can tell a
    // missing number from a typed zero.
    if (i == first)
        return std::nullopt;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Anything left after the trailing blanks rejects the whole text: "12 " is 12, but "12a" and
    // "1 2" are none.
    if (i != text.size())
        return std::nullopt;
    return negative ? -n : n;
}

// Pitch class of a note letter in a key: the key index's low four bits are
// 0-7 sharps or 8-15 for 0-7 flats.
int PitchClass(char letter, uint8_t key)
{
    static const char Letters[] = "CDEFGAB";
    static const int Naturals[] = {0, 2, 4, 5, 7, 9, 11};
    static const char SharpOrder[] = "FCGDAEB";
    static const char FlatOrder[] = "BEADGCF";
    // The letter must be one of A to G. ApplyCell checks that before calling, and the search
    // result is used here without a test for null.
    const char* found = std::strchr(Letters, letter);
    int pitch = Naturals[found - Letters];
    // Code 2 means two sharps, so F and C are raised: F goes from 5 to 6. Code 9 means one flat,
    // so B goes from 11 to 10. The count stays within 0-7, which is also the length of the order
    // strings.
    const int code = key & 0x0F;
    const bool flats = code >= 8;
    const int count = flats ? code - 8 : code;
    const char* order = flats ? FlatOrder : SharpOrder;
    for (int i = 0; i < count; ++i)
        if (order[i] == letter)
            pitch += flats ? -1 : 1;
    // Adding 12 first keeps the remainder from going negative: C lowered by the key is -1 and
    // becomes 11, and B raised is 12 and becomes 0.
    return (pitch + 12) % 12;
}

// For a note the kind itself is the note number, number stays 0 and value is the velocity. For a
// controller, number says which one and value is its setting.
std::unique_ptr<Event> Make(uint8_t kind, uint8_t number, uint16_t gate, uint16_t value)
{
    return std::make_unique<Event>(kind, number, 0, gate, value);
}

// The bytes are stored as given, with a closing zero, so an empty text still has one byte of data.
// No conversion happens here: a text outside ASCII must already be in the song's encoding, as the
// CP932 drum names are.
std::unique_ptr<Event> MakeText(uint8_t kind, std::string_view text)
{
    auto event = Make(kind, 0, 0, 0);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    event->SetData(bytes);
    return event;
}
} // namespace

// Key table ----------------------------------------------------------------

void TEventList::HandleKey(QKeyEvent* event)
{
    // An open cell takes each key first, so letters that are insert commands in the list are plain
    // text while editing.
    if (editColumn >= 0) {
        HandleEditKey(event);
        return;
    }
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // A modifier pressed alone must return before the selection is dropped, or pressing Shift to
    // extend a range would first clear it.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
        return;
    // Every key but those that extend the range drops the selection.
    const bool extends = shift && !control
        && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown);
    if (!extends)
        ClearSelectionOnKey();
    // Command keys go first; a key that HandleCommandKey returns false for may still count as a
    // character. Upper-casing lets the character table list each letter once.
    if (HandleCommandKey(key, shift, control))
        return;
    const QString text = event->text();
    if (!control && text.size() == 1 && text[0].unicode() >= 32)
        HandleCharacter(text[0].toUpper());
}

// Forgetting the anchor along with the selection makes the next Shift movement start a new range
// from the row it leaves. Without an active selection on this track nothing is touched or
// broadcast.
void TEventList::ClearSelectionOnKey()
{
    if (!document.Edit().Selection().IsActiveFor(track))
        return;
    document.Edit().ClearSelection();
    anchorRow = endRow = -1;
    Broadcast(Notification::Selection, -1, 0);
}

// Returns true when the key is used up, even if there was nothing to do, so that HandleKey does
// not go on to treat it as a character. HandleEditKey also calls this for arrow keys, after
// closing the cell.
bool TEventList::HandleCommandKey(int key, bool shift, bool control)
{
    const Event* event = EventAtRow(cursorRow);
    switch (key) {
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F7:
        FunctionLength(key, shift);
        return true;
    case Qt::Key_Insert: {
        if (!event)
            return true;
        const int32_t index = rows[size_t(cursorRow)];
        const NoteEntryMemory memory = owner.NoteEntry();
        // The new note repeats the pitch of the closest note before the cursor, or takes 60 when
        // there is none. Its gate is the last one typed, or a quarter note when none is
        // remembered.
        const int32_t nearest = NearestEarlierNote(index);
        const int32_t gate = memory.gate > 0 ? memory.gate : document.Song().Resolution();
        PrepareListUndo();
        InsertOne(Make(static_cast<uint8_t>(nearest >= 0 ? nearest : 60), 0,
                      static_cast<uint16_t>(std::min(gate, MaxGate)), static_cast<uint16_t>(memory.velocity)),
            EventColumn);
        return true;
    }
    case Qt::Key_Space:
        if (shift) {
            // With topRow 3, cursorRow 5 and rows 16 pixels high, the menu opens 64 pixels below
            // the widget's top edge.
            owner.ListContextMenu(mapToGlobal(QPoint(0, (cursorRow - topRow + 2) * rowHeight)));
            return true;
        }
        EditCursorEvent();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (control) {
            // Up raises a value but lowers the row number, hence the opposite signs here and in
            // the row movement below.
            StepField(key == Qt::Key_Up ? 1 : -1, shift);
            return true;
        }
        MoveRowBy(key == Qt::Key_Up ? -1 : 1, shift);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (control)
            return false; // the track window's track keys
        // The row being left is kept before the cursor moves, since ExtendRange needs it as the
        // anchor when no range is open yet.
        const int32_t oldRow = cursorRow;
        const int32_t delta = key == Qt::Key_PageUp ? -visibleRows : visibleRows;
        ScrollToRow(std::clamp(topRow + delta, 0, std::max(0, RowCount() - 1)), false);
        SetCursor(cursorRow + delta, cursorColumn, true, true);
        if (shift)
            ExtendRange(oldRow);
        return true;
    }
    case Qt::Key_Left:
        MoveColumn(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Tab:
        MoveColumn(1);
        return true;
    case Qt::Key_Backspace: {
        if (!events || cursorRow <= 0)
            return true;
        // Deletes the nearest event above the cursor, stepping over rows that hold no event. If
        // there is none above, it returns before any undo is prepared.
        int32_t row = cursorRow - 1;
        while (row >= 0 && !IsEventRow(row))
            --row;
        if (row < 0)
            return true;
        PrepareListUndo();
        SetCursor(row, cursorColumn, true, true);
        events->DeleteRange(rows[size_t(row)]);
        events->Normalize();
        FinishListEdit(-1);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the end event appends a note; the null character tells InsertNoteAtEnd to
        // repeat the note before. On other rows Enter just moves down.
        if (event && event->kind == EVENT_END) {
            InsertNoteAtEnd(QChar());
            return true;
        }
        MoveRowBy(1, false);
        return true;
    case Qt::Key_Home:
        SetCursor(cursorRow, EventColumn, true, false);
        return true;
    case Qt::Key_F11:
        if (event)
            owner.LocateAt(event->GetPosition());
        return true;
    default:
        return false;
    }
}

// Takes an upper-case character. Insert letters act at once whatever the column; the rest of the
// accepted characters open the current cell with that character as its first text. Returns false
// when the character has no use at the cursor.
bool TEventList::HandleCharacter(QChar character)
{
    const Event* event = EventAtRow(cursorRow);
    if (!event || !events)
        return false;
    // A character outside ASCII becomes 0, which matches no case and neither test below, so it is
    // refused.
    const char c = character.unicode() < 128 ? static_cast<char>(character.unicode()) : 0;
    const bool onEnd = event->kind == EVENT_END;
    const bool isTrack0 = track == 0;
    switch (c) {
    case '/':
        PrepareListUndo();
        InsertOne(Make(EVENT_CC, 0, 0, 0), EventColumn);
        return true;
    case 'P':
        PrepareListUndo();
        InsertOne(Make(EVENT_PC, 0, NoBank, 0), ValueColumn);
        return true;
    case 'V':
        PrepareListUndo();
        InsertOne(Make(EVENT_CC, 7, 0, 100), ValueColumn);
        return true;
    case 'T':
        PrepareListUndo();
        // The same key gives a tempo of 120 on track 0 and a pitch bend on other tracks; 8192 is
        // the centre of MIDI's 14-bit bend range.
        InsertOne(isTrack0 ? Make(EVENT_CC, CC_TEMPO, 0, 120) : Make(EVENT_CC, CC_PITCH_BEND, 0, 8192), ValueColumn);
        return true;
    case 'W':
        PrepareListUndo();
        // With -1 InsertOne opens no cell. It leaves the cursor on the new event's row, which is
        // what EditCursorEvent then works on.
        InsertOne(Make(EVENT_WRD_PAGE, 0, 0, 0), -1);
        EditCursorEvent();
        return true;
    case 'N':
        PrepareListUndo();
        InsertOne(Make(EVENT_WRD_ADVANCE, 0, 0, 0), -1);
        return true;
    case 'U':
        // No undo is prepared here: InsertPluginData does it through InsertEventsAtCursor, once
        // the dialog has been accepted and events exist.
        InsertPluginData();
        return true;
    case 'L':
        PrepareListUndo();
        InsertOne(MakeText(EVENT_LYRIC, ""), -1);
        return true;
    case 'M':
        PrepareListUndo();
        InsertOne(MakeText(EVENT_TEXT, "Text Message"), -1);
        return true;
    case 'X': {
        PrepareListUndo();
        auto exclusive = Make(EVENT_EXCLUSIVE, 0, 0, 0);
        const uint8_t bytes[] = {0xF0, 0x43, 0x10, 0x4C, 0xF7};
        exclusive->SetData(bytes);
        InsertOne(std::move(exclusive), -1);
        return true;
    }
    default:
        break;
    }
    const bool letter = (c >= 'A' && c <= 'G') || c == 'R';
    const bool starter = (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '*';
    if (!letter && !starter)
        return false;
    // Typing a pitch on the end event first creates the note, then opens its cell with the typed
    // character, so digits work here as well as letters. This test must precede the one that
    // refuses starters on the end.
    if (onEnd && cursorColumn == EventColumn) {
        InsertNoteAtEnd(character);
        return true;
    }
    if (letter) {
        // Letters name pitches, so they open a cell in the event column of a note or rest and
        // nowhere else.
        if (cursorColumn != EventColumn || !IsNoteOrRest(*event))
            return false;
    } else if (onEnd) {
        return false; // the end has no cells to type into
    }
    // Undo comes before the cell opens, because ApplyCellEdit prepares none itself and
    // BeginCellEdit may apply the text at once when one character fills the cell.
    PrepareListUndo();
    BeginCellEdit(cursorRow, cursorColumn, QString(character));
    return true;
}

// Returns the note number of the closest note in front of index, leaving out index itself, or -1
// when there is none. Callers choose their own fallback: 60 for the Insert key, 48 for a typed
// letter.
int32_t TEventList::NearestEarlierNote(int32_t index) const
{
    if (!events)
        return -1;
    AutoLock hold(events->Lock());
    for (int32_t i = index - 1; i >= 0; --i)
        if (const Event* e = events->At(i); e && IsNoteKind(e->kind))
            return e->kind;
    return -1;
}

// Codes 8-15 have this bit set, so code 8, with no flats at all, still counts as a flat key. A
// negative measure is read as measure 0 before the cast to unsigned.
bool TEventList::KeyHasFlats(int32_t measure) const
{
    return (document.Song().conductor.Find(static_cast<uint32_t>(std::max(0, measure))).key & 0x08) != 0;
}

// With a null first (Enter) the note copies velocity and gate from the note before and the step
// from the event before. With a typed character they come from the note entry memory, and just the
// pitch is taken from the note before.
void TEventList::InsertNoteAtEnd(QChar first)
{
    // The note goes in front of the end; the end moves on by the new note's step.
    const int32_t index = CursorEventIndex();
    if (index < 0 || !events)
        return;
    const NoteEntryMemory memory = owner.NoteEntry();
    const int32_t resolution = document.Song().Resolution();
    int32_t number = 60;
    uint16_t velocity = static_cast<uint16_t>(memory.velocity);
    int32_t gate = memory.gate > 0 ? memory.gate : resolution;
    int32_t step = memory.step > 0 ? memory.step : resolution;
    {
        // The lock covers the reads of neighbouring events and is released at the end of this
        // block, before the undo and insert calls.
        AutoLock hold(events->Lock());
        for (int32_t i = index - 1; i >= 0; --i) {
            const Event* e = events->At(i);
            if (e && IsNoteKind(e->kind)) {
                number = e->kind;
                if (first.isNull()) {
                    velocity = e->value;
                    gate = e->gate;
                }
                break;
            }
        }
        if (first.isNull()) {
            // Enter: the step of the event before, or the defaults of a first note.
            bool found = false;
            for (int32_t i = index - 1; i >= 0; --i)
                if (events->At(i) && IsNoteKind(events->At(i)->kind))
                    found = true;
            // An Enter with no earlier note ignores the remembered velocity and gate and starts
            // with fixed ones.
            if (!found) {
                velocity = 100;
                gate = 480;
            }
            // -1 means no step is set. Otherwise the step is the distance from the event before to
            // the end: at times 960 and 1440 it is 480, and the new note then gets a step of 480
            // too.
            step = -1;
            if (index > 0) {
                const Event* before = events->At(index - 1);
                const Event* end = events->At(index);
                step = before && end ? static_cast<int32_t>(end->time - before->time) : -1;
            }
        }
    }
    // The new note's step moves the end on: undo must put the whole list
    // back, so that the end returns to its time as well.
    PrepareListUndo();
    Event* note = events->InsertAt(
        Make(static_cast<uint8_t>(number), 0, static_cast<uint16_t>(std::min(gate, MaxGate)), velocity), index);
    events->Normalize();
    if (step >= 0) {
        // The note is looked up again by its pointer, since Normalize ran after the insertion and
        // index need not be its place any more.
        events->SetStep(events->IndexOf(note), step);
        events->Normalize();
    }
    FinishListEdit(-1);
    const int32_t row = RowOfEvent(index);
    if (row >= 0) {
        SetCursor(row, EventColumn, true, true);
        // The inserted note is finished by now; what is typed into its cell is a further change
        // and gets its own undo preparation.
        PrepareListUndo();
        BeginCellEdit(row, EventColumn, first.isNull() ? QString() : QString(first));
    }
}

// F1-F6 set a fixed length, F7 makes the present one half as long again. In the gate column the
// gate changes, in other columns the step, and with Shift both.
void TEventList::FunctionLength(int key, bool shift)
{
    Event* event = EventAtRow(cursorRow);
    if (!event || !IsNoteOrRest(*event))
        return;
    const int32_t index = rows[size_t(cursorRow)];
    const int32_t resolution = document.Song().Resolution();
    const Event* next = events->Get(index + 1);
    // A step is not stored in the event: it is the time from this event to the next. The last
    // event has no next and so no step to change.
    const int64_t oldStep = next ? int64_t(next->time) - event->time : 0;
    int64_t length = 0;
    int64_t newGate = event->gate;
    int64_t newStep = oldStep;
    if (key == Qt::Key_F7) {
        // Whole-number arithmetic: 480 becomes 720, and 5 becomes 7.
        newGate = int64_t(event->gate) * 3 / 2;
        newStep = oldStep * 3 / 2;
    } else {
        // At a resolution of 480, F3 gives 48 * 480 / 48 = 480 and F4 gives 240. F7 has to be
        // handled before this, as it would index past the six entries.
        length = int64_t(FunctionLengths[key - Qt::Key_F1]) * resolution / 48;
        newGate = newStep = length;
    }
    const bool gateToo = cursorColumn == GateColumn || shift;
    const bool stepToo = cursorColumn != GateColumn || shift;
    PrepareListUndo();
    // The gate is kept between 1 and the field's limit: F7 on 60000 would give 90000 and is stored
    // as 65535.
    if (gateToo)
        event->gate = static_cast<uint16_t>(std::clamp<int64_t>(newGate, 1, MaxGate));
    if (stepToo && next) {
        events->SetStep(index, static_cast<int32_t>(std::min<int64_t>(newStep, INT32_MAX)));
        events->Normalize();
    }
    FinishListEdit(-1);
}

// Changes the field under the cursor by one, or with large by ten, or by an octave for a note's
// pitch. It works on stored values, without the offsets ApplyCell adds to typed ones.
void TEventList::StepField(int delta, bool large)
{
    Event* event = EventAtRow(cursorRow);
    if (!event || event->kind == EVENT_END || !events)
        return;
    const int32_t index = rows[size_t(cursorRow)];
    const ModuleInformation* module = Module();
    static const VirtualControl defaultControl;
    // Notes and rests use the module's control 0, other events the control of their own number.
    // Without a module the default control supplies the limits.
    const VirtualControl& control
        = module ? module->controls[IsNoteOrRest(*event) ? 0 : event->number] : defaultControl;
    const int32_t step = delta * (large ? (cursorColumn == EventColumn && IsNoteKind(event->kind) ? 12 : 10) : 1);
    // Stays the event's index while just its own fields change; the step column sets it to -1,
    // because the times of later events move as well.
    int32_t finish = index;
    switch (cursorColumn) {
    case EventColumn:
        if (IsNoteKind(event->kind)) {
            PrepareListUndo();
            // The kind byte is the note number, so the limits 0-127 keep the event a note; one
            // step further would turn it into another kind.
            event->kind = static_cast<uint8_t>(std::clamp(event->kind + step, 0, 127));
        } else if (event->kind == EVENT_CC) {
            PrepareListUndo();
            event->number = static_cast<uint8_t>(std::clamp(event->number + step, 0, 255));
        } else {
            return;
        }
        break;
    case ValueColumn:
        if (event->kind == EVENT_PLUGIN) {
            const PluginManager* plugins = owner.Plugins();
            // The record's value is unsigned: a step below 0 is skipped, not wrapped.
            if (!plugins || int64_t(PluginBlockView::Value(event->Data())) + step < 0)
                return;
            PrepareListUndo();
            AutoLock hold(events->Lock());
            plugins->StepValue(*event, step);
        } else {
            int32_t low = control.RawMin();
            int32_t high = control.RawMax();
            if (IsNoteOrRest(*event)) {
                // For notes and rests the control's range is narrowed further to 1-127, the same
                // range ApplyCell accepts for a typed velocity.
                low = std::max(low, 1);
                high = std::min(high, 127);
            }
            PrepareListUndo();
            // A control's two limits may come in either order, while clamp requires the lower one
            // first.
            event->value = static_cast<uint16_t>(
                std::clamp<int32_t>(event->value + step, std::min(low, high), std::max(low, high)));
        }
        break;
    case StepColumn: {
        const Event* next = events->Get(index + 1);
        if (!next)
            return;
        PrepareListUndo();
        // The step stops at 0, so the next event cannot be pushed in front of this one. With times
        // 720 and 960 the step is 240, and a large step down makes it 230.
        const int64_t newStep = std::max<int64_t>(0, int64_t(next->time) - event->time + step);
        events->SetStep(index, static_cast<int32_t>(std::min<int64_t>(newStep, INT32_MAX)));
        events->Normalize();
        finish = -1;
        break;
    }
    case GateColumn: {
        PrepareListUndo();
        if (IsNoteOrRest(*event)) {
            event->gate = static_cast<uint16_t>(std::clamp<int32_t>(event->gate + step, 1, MaxGate));
        } else {
            // The control's limits are themselves held within 0-65535, so the cast below cannot
            // wrap.
            const int32_t low = std::max(0, std::min(control.gate_min, control.gate_max));
            const int32_t high = std::min(MaxGate, std::max(control.gate_min, control.gate_max));
            event->gate = static_cast<uint16_t>(std::clamp<int32_t>(event->gate + step, low, high));
        }
        break;
    }
    case PositionColumn: {
        const int64_t time = std::max<int64_t>(0, int64_t(event->time) + step);
        PrepareListUndo();
        // Stepping is done in ticks and then converted back to measure and tick, so a step across
        // a bar line lands in the neighbouring measure.
        const Position position = document.Song().conductor.TicksToPosition(time);
        events->Move(index, position);
        FinishListEdit(-1);
        // The event may have a new index after the move, so the cursor follows it by its pointer.
        GoToEvent(events->IndexOf(event), cursorColumn, false);
        return;
    }
    default:
        return;
    }
    FinishListEdit(finish);
}

// Moves by delta, then on in the same direction past rows without an event. If that runs off the
// list, the cursor stays where it is, but a requested range is still updated.
void TEventList::MoveRowBy(int32_t delta, bool extend)
{
    const int32_t oldRow = cursorRow;
    int32_t row = cursorRow + delta;
    while (row >= 0 && row < RowCount() && !IsEventRow(row))
        row += delta > 0 ? 1 : -1;
    if (row >= 0 && row < RowCount()) {
        const int32_t index = rows[size_t(row)];
        if (index != CursorEventIndex())
            GoToEvent(index, cursorColumn, false);
    }
    if (extend)
        ExtendRange(oldRow);
}

// The range runs from the anchor to the cursor, without the lower of the two rows. With the anchor
// at 5, moving to 8 selects rows 5-7 and moving to 3 selects rows 3-4; back at 5 nothing is
// selected.
void TEventList::ExtendRange(int32_t oldRow)
{
    // The anchor is set by the first extending movement and kept for the following ones, until
    // ClearSelectionOnKey resets it.
    if (anchorRow < 0)
        anchorRow = oldRow;
    if (cursorRow > anchorRow)
        SelectRows(anchorRow, cursorRow - 1);
    else if (cursorRow < anchorRow)
        SelectRows(cursorRow, anchorRow - 1);
    else {
        document.Edit().ClearSelection();
    }
    ApplyFilterToMask();
    endRow = -1;
    Broadcast(Notification::Selection, -1, 0);
    update();
}

void TEventList::MoveColumn(int direction)
{
    const Event* event = EventAtRow(cursorRow);
    // The gate column is passed over for events other than notes, controllers and program changes,
    // in both directions. Rests are passed over too.
    const bool hasGate = event && (IsNoteKind(event->kind) || event->kind == EVENT_CC || event->kind == EVENT_PC);
    if (direction < 0) {
        if (cursorColumn == 0) {
            // Left of the first column comes the value column of the previous event, just as right
            // of the value column comes the position of the next one. At either end of the list
            // the cursor stays put.
            int32_t row = cursorRow - 1;
            while (row >= 0 && !IsEventRow(row))
                --row;
            if (row >= 0)
                GoToEvent(rows[size_t(row)], ValueColumn, false);
            return;
        }
        int column = cursorColumn - 1;
        if (column == GateColumn && !hasGate)
            column = EventColumn;
        SetCursor(cursorRow, column, true, false);
        return;
    }
    if (cursorColumn == ValueColumn) {
        int32_t row = cursorRow + 1;
        while (row < RowCount() && !IsEventRow(row))
            ++row;
        if (row < RowCount())
            GoToEvent(rows[size_t(row)], PositionColumn, false);
        return;
    }
    int column = cursorColumn + 1;
    if (column == GateColumn && !hasGate)
        column = ValueColumn;
    SetCursor(cursorRow, column, true, false);
}

// Cell editing -------------------------------------------------------------

void TEventList::BeginCellEdit(int32_t row, int32_t column, const QString& first)
{
    // Without keyboard focus, or on a row with no event, no cell opens; the insert commands then
    // simply leave their new event as made.
    if (!hasFocus() || !IsEventRow(row))
        return;
    // A cell still open is applied first, so its text is not lost when another one opens.
    if (editColumn >= 0)
        ApplyCellEdit();
    editRow = row;
    editColumn = column;
    editText.clear();
    editLimit = Columns[column].limit;
    update();
    // The first characters are treated like typed ones: upper-cased, and applied at once when they
    // reach the column's limit.
    for (QChar c : first) {
        editText += c.toUpper();
        if (editText.size() >= editLimit) {
            ApplyCellEdit();
            return;
        }
    }
}

// The typed text reaches an event through ApplyCellEdit alone, so dropping it here leaves the
// event as it was.
void TEventList::CancelCellEdit()
{
    editColumn = -1;
    editRow = -1;
    editText.clear();
    update();
}

void TEventList::HandleEditKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        CancelCellEdit();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Both keys empty the whole cell, not just its last character, and leave it open.
        editText.clear();
        update();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The cell must be closed before the arrow acts, so that the movement starts from the
        // finished list. Shift and Control are passed as false: an arrow that leaves a cell
        // neither extends a range nor steps a value.
        ApplyCellEdit();
        HandleCommandKey(event->key(), false, false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ApplyCellEdit();
        MoveRowBy(1, false);
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Characters below 32, such as Tab, and Control combinations are dropped while the cell stays
    // open.
    if (text.size() != 1 || text[0].unicode() < 32 || (event->modifiers() & Qt::ControlModifier))
        return;
    editText += text[0].toUpper();
    update();
    // A full cell is applied without waiting for Enter.
    if (editText.size() >= editLimit)
        ApplyCellEdit();
}

void TEventList::ApplyCellEdit()
{
    if (editColumn < 0)
        return;
    const int32_t row = editRow;
    // Typed text is converted to CP932, the encoding in which it is handed to the plugin manager;
    // digits and plain letters keep their ASCII bytes.
    const std::string text = TextCodec::Utf8ToCp932(editText.toStdString());
    const int column = editColumn;
    // The edit is closed before the event is changed, so anything called below that applies or
    // opens a cell finds none open. Row, column and text therefore have to be copied first.
    editColumn = -1;
    editRow = -1;
    editText.clear();
    Event* event = EventAtRow(row);
    if (!event) {
        update();
        return;
    }
    const int32_t index = rows[size_t(row)];
    int32_t finish = -1;
    const int savedColumn = cursorColumn;
    // With editColumn already -1, ApplyCell chooses its case by cursorColumn, so the edited column
    // is lent to it for the call and the cursor's own put back afterwards.
    cursorColumn = column;
    const bool changed = ApplyCell(*event, index, text, finish);
    cursorColumn = savedColumn;
    if (!changed) {
        update();
        return;
    }
    FinishListEdit(finish);
    // The new position may have changed the event's index, so it is looked up by pointer to keep
    // the cursor on it.
    if (column == PositionColumn)
        GoToEvent(events->IndexOf(event), column, false);
}

// Parses the text for the current column and stores it. Returns false when it is refused or
// changes nothing, and ApplyCellEdit then skips FinishListEdit. On true, finish is the event's
// index for a change to its own fields, or -1 when times or order changed.
bool TEventList::ApplyCell(Event& event, int32_t index, const std::string& text, int32_t& finish)
{
    const ModuleInformation* module = Module();
    static const VirtualControl defaultControl;
    const VirtualControl& control = module ? module->controls[IsNoteOrRest(event) ? 0 : event.number] : defaultControl;
    const int32_t resolution = document.Song().Resolution();
    NoteEntryMemory memory = owner.NoteEntry();
    switch (editColumn < 0 ? cursorColumn : editColumn) {
    case PositionColumn: {
        size_t i = 0;
        while (i < text.size() && text[i] == ' ')
            ++i;
        const std::string rest = text.substr(i);
        // "12:240" is measure 12, tick 240; ":240" keeps the event's measure; "12" alone means
        // tick 0. A negative measure becomes 0, while a negative tick is refused.
        const size_t split = rest.find_first_of(":.");
        const std::string measureText = rest.substr(0, split);
        const std::string tickText = split == std::string::npos ? std::string() : rest.substr(split + 1);
        int64_t measure = event.measure;
        if (!measureText.empty()) {
            const auto parsed = WholeNumber(measureText);
            if (!parsed)
                return false;
            measure = std::max<int64_t>(0, *parsed);
        }
        int64_t tick = 0;
        if (!tickText.empty()) {
            const auto parsed = WholeNumber(tickText);
            if (!parsed || *parsed < 0)
                return false;
            tick = *parsed;
        }
        // Position takes a 16-bit measure, so a larger number is refused here before the cast
        // would wrap it.
        if (measure > 0xFFFF)
            return false;
        const Position position(static_cast<uint16_t>(measure), static_cast<int32_t>(tick));
        if (position == event.GetPosition())
            return false;
        events->Move(index, position);
        events->Normalize();
        RebuildRows();
        finish = -1;
        return true;
    }
    case StepColumn: {
        const int64_t step = ParseLength(text, resolution);
        const Event* next = events->Get(index + 1);
        // A negative result from ParseLength refuses the text, and the last event has no following
        // one to measure a step to.
        if (step < 0 || !next)
            return false;
        events->SetStep(index, static_cast<int32_t>(step));
        events->Normalize();
        // The typed step is remembered as the default for notes typed at the end of the list.
        memory.step = static_cast<int32_t>(step);
        owner.SetNoteEntry(memory);
        finish = -1;
        return true;
    }
    case EventColumn: {
        finish = index;
        if (event.kind == EVENT_CC) {
            const auto number = WholeNumber(text);
            if (!number)
                return false;
            event.number = static_cast<uint8_t>(*number & 0xFF);
            return true;
        }
        if (event.kind == EVENT_PC) {
            // A program is 1-128 as typed; other numbers have no program to store.
            const auto number = WholeNumber(text);
            if (!number || *number < 1 || *number > 128)
                return false;
            event.value = static_cast<uint16_t>(*number - 1);
            return true;
        }
        if (!IsNoteOrRest(event) || text.empty())
            return false;
        const char first = text[0];
        // R changes just the kind, so the gate and value of the former note stay with the rest.
        if (first == 'R') {
            event.kind = EVENT_REST;
            return true;
        }
        int32_t number = 0;
        size_t i = 0;
        // Digits give the note number directly, so "60" needs neither key nor octave.
        if (first >= '0' && first <= '9') {
            const auto parsed = WholeNumber(text);
            if (!parsed)
                return false;
            number = static_cast<int32_t>(*parsed);
            i = text.size();
        } else if ((first >= 'A' && first <= 'Z')) {
            // A letter is placed in the octave of the note being edited. A rest has no pitch of
            // its own and borrows the closest earlier note, or 48 if there is none.
            int32_t base = IsNoteKind(event.kind) ? event.kind : NearestEarlierNote(index);
            if (base < 0)
                base = 48;
            const uint8_t key = document.Song().conductor.Find(event.measure).key;
            const int pitch = first >= 'A' && first <= 'G' ? PitchClass(first, key) : base % 12;
            // Editing note 64 with no sharps or flats in the key, "A" gives 60 + 9 = 69.
            number = base / 12 * 12 + pitch;
            i = 1;
            // The sign counts from the pitch the key already gives: with one sharp, "F" on note 64
            // is 66 and "F+" is 67.
            if (i < text.size() && (text[i] == '+' || text[i] == '#')) {
                ++number;
                ++i;
            } else if (i < text.size() && text[i] == '-') {
                --number;
                ++i;
            }
            if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                int32_t octave = 0;
                // Stopping at three digits keeps the number small; an octave too high is then
                // refused by the range check below.
                for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && octave < 100; ++i)
                    octave = octave * 10 + (text[i] - '0');
                // A typed octave replaces the borrowed one: "C4" gives 0 + 12 * 5 = 60. The double
                // remainder brings a pitch lowered to -1 back to 11.
                number = ((number % 12) + 12) % 12 + 12 * (octave + 1);
            }
        } else {
            return false;
        }
        // The kind byte is the note number: anything outside 0-127 would name another kind.
        if (number < 0 || number > 127)
            return false;
        event.kind = static_cast<uint8_t>(number);
        return true;
    }
    case GateColumn: {
        finish = index;
        if (IsNoteOrRest(event)) {
            int64_t gate = ParseLength(text, resolution);
            if (gate < 0 || gate > MaxGate)
                return false;
            // A typed length of 0 is stored as 1, the same lower limit StepField keeps for notes.
            gate = std::max<int64_t>(gate, 1);
            event.gate = static_cast<uint16_t>(gate);
            memory.gate = static_cast<int32_t>(gate);
            owner.SetNoteEntry(memory);
            return true;
        }
        if (event.kind != EVENT_CC && event.kind != EVENT_PC)
            return false;
        const auto number = WholeNumber(text);
        const int32_t low = std::min(control.gate_min, control.gate_max);
        const int32_t high = std::max(control.gate_min, control.gate_max);
        // The limits apply to the number as typed, and a controller's offset is added afterwards.
        // With limits -64 to 63 and an offset of 64, typing -10 would store 54.
        if (!number || *number < low || *number > high)
            return false;
        const int64_t stored = event.kind == EVENT_CC ? *number + control.gate_offset : *number;
        if (stored < 0 || stored > MaxGate)
            return false;
        event.gate = static_cast<uint16_t>(stored);
        return true;
    }
    case ValueColumn: {
        finish = index;
        if (event.kind == EVENT_PLUGIN) {
            const PluginManager* plugins = owner.Plugins();
            if (!plugins)
                return false;
            // The plugin manager changes the event's data in place, so the list is locked for the
            // call; its result decides whether the edit counts as a change.
            AutoLock hold(events->Lock());
            return plugins->SetString(event, text.c_str());
        }
        const auto number = WholeNumber(text);
        if (!number)
            return false;
        if (IsNoteOrRest(event)) {
            if (*number < 1 || *number > 127)
                return false;
            event.value = static_cast<uint16_t>(*number);
            memory.velocity = static_cast<int32_t>(*number);
            owner.SetNoteEntry(memory);
            return true;
        }
        // A program change can be typed in the event column or here, with the same result: 1-128
        // as typed is stored as 0-127 in value.
        if (event.kind == EVENT_PC) {
            if (*number < 1 || *number > 128)
                return false;
            event.value = static_cast<uint16_t>(*number - 1);
            return true;
        }
        if (event.kind != EVENT_CC && event.kind != EVENT_CHANNEL)
            return false;
        const int32_t low = std::min(control.value_min, control.value_max);
        const int32_t high = std::max(control.value_min, control.value_max);
        if (*number < low || *number > high)
            return false;
        // As with the gate, the range is tested on the typed number and a controller's offset
        // added after. The sum is tested again because it must fit the 16-bit field.
        const int64_t stored = event.kind == EVENT_CC ? *number + control.value_offset : *number;
        if (stored < 0 || stored > 0xFFFF)
            return false;
        event.value = static_cast<uint16_t>(stored);
        return true;
    }
    default:
        return false;
    }
}

// Insert commands ----------------------------------------------------------

bool TEventList::IsInsertCommand(int id)
{
    // This list must match the cases of InsertCommand. Properties belongs to it although it
    // inserts nothing, as InsertCommand handles it too.
    switch (id) {
    case Cmd::InsertControl:
    case Cmd::InsertProgram:
    case Cmd::InsertNote:
    case Cmd::InsertLyric:
    case Cmd::InsertExclusive:
    case Cmd::InsertComment:
    case Cmd::InsertWrdPage:
    case Cmd::InsertWrdAdvance:
    case Cmd::InsertPlugin:
    case Cmd::InsertDrumTemplate:
    case Cmd::InsertFilterTemplate:
    case Cmd::InsertPartEqTemplate:
    case Cmd::Properties:
        return true;
    default:
        return false;
    }
}

// Puts the event in front of the cursor event and moves the cursor to it. The caller must have
// prepared undo. A column of 0 or more opens that cell; -1 keeps the cursor's column and opens
// none.
void TEventList::InsertOne(std::unique_ptr<Event> event, int editColumnAfter)
{
    const int32_t index = CursorEventIndex();
    if (index < 0 || !events)
        return;
    events->InsertAt(std::move(event), index);
    events->Normalize();
    FinishListEdit(-1);
    const int32_t row = RowOfEvent(index);
    if (row < 0)
        return;
    SetCursor(row, editColumnAfter >= 0 ? editColumnAfter : cursorColumn, true, true);
    if (editColumnAfter >= 0) {
        // The insertion has its undo from the caller; the text about to be typed needs one more.
        PrepareListUndo();
        BeginCellEdit(row, editColumnAfter);
    }
}

// Inserts copies, so the caller keeps its own events.
void TEventList::InsertTemplate(const std::vector<std::unique_ptr<Event>>& made)
{
    const int32_t index = CursorEventIndex();
    if (index < 0 || !events || made.empty())
        return;
    // The undo range includes both ends: the filter template's 16 events at index 10 cover 10 to
    // 25.
    PrepareInsertUndo(index, index + static_cast<int32_t>(made.size()) - 1);
    // Each goes in front of the cursor event, after the ones inserted before it.
    for (size_t k = 0; k < made.size(); ++k)
        events->InsertAt(made[k]->Copy(), index + static_cast<int32_t>(k));
    events->Normalize();
    FinishListEdit(-1);
}

// The given events are borrowed and copied, so they may belong to a list that is about to go away.
// Returns how many were inserted, or 0 when there is no cursor event or nothing was given.
int32_t TEventList::InsertEventsAtCursor(const std::vector<const Event*>& given)
{
    const int32_t index = CursorEventIndex();
    if (index < 0 || !events || given.empty())
        return 0;
    PrepareInsertUndo(index, index + static_cast<int32_t>(given.size()) - 1);
    for (size_t k = 0; k < given.size(); ++k)
        events->InsertAt(given[k]->Copy(), index + static_cast<int32_t>(k));
    events->Normalize();
    FinishListEdit(-1);
    return static_cast<int32_t>(given.size());
}

void TEventList::InsertDrumTemplate()
{
    const int32_t index = CursorEventIndex();
    if (index < 0 || !events)
        return;
    const ModuleInformation* module = Module();
    const VDLTrack* header = events->Track();
    // The dialog needs a line for each of the 128 notes; without a module or track header the
    // names stay empty.
    std::vector<std::string> names(128);
    if (module && header)
        for (int n = 0; n < 128; ++n)
            if (const std::string* name
                = module->FindInstrumentName('N', header->drumBankLsb, header->drumBankMsb, header->drumProgram, n))
                names[size_t(n)] = *name;
    std::vector<QString> lines;
    // Names are converted to UTF-8 for display alone; the text events below use the CP932
    // originals.
    for (const std::string& name : names)
        lines.push_back(QString::fromStdString(TextCodec::Cp932ToUtf8(name)));
    TDrumNoteSelect dialog(this, lines);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<int> chosen = dialog.Chosen();
    if (chosen.empty())
        return;
    // Undo waits until the dialog is accepted with a choice, so cancelling leaves the list alone.
    PrepareListUndo();
    // Inserted in front of the same event: a later chosen note ends up in front.
    for (int note : chosen) {
        const std::string& name = names[size_t(note)];
        std::vector<std::unique_ptr<Event>> block;
        block.push_back(MakeText(EVENT_TEXT, "Drum:" + (name.empty() ? std::string("Unknown") : name)));
        // Each chosen note gets one text and 16 controllers, 17 events in all. The note number
        // goes into the gate, which is how the controllers tell which drum they belong to.
        for (int control = 200; control <= 215; ++control)
            block.push_back(Make(EVENT_CC, static_cast<uint8_t>(control), static_cast<uint16_t>(note), 64));
        for (size_t k = 0; k < block.size(); ++k)
            events->InsertAt(std::move(block[k]), index + static_cast<int32_t>(k));
    }
    events->Normalize();
    FinishListEdit(-1);
}

void TEventList::InsertPluginData()
{
    const PluginManager* plugins = owner.Plugins();
    if (!plugins || CursorEventIndex() < 0)
        return;
    TSelectPlugin dialog(this, *plugins);
    if (dialog.exec() != QDialog::Accepted || !dialog.ChosenPlugin())
        return;
    EventList made;
    if (!plugins->GeneratePluginEvents(dialog.ChosenPlugin(), dialog.ChosenGroup(), static_cast<QWidget*>(this), made))
        return;
    std::vector<const Event*> generated;
    // Just the plugin events of the generated list are taken over; other kinds in it are left out.
    for (int32_t i = 0; i < made.Count(); ++i)
        if (const Event* event = made.Get(i); event && event->kind == EVENT_PLUGIN)
            generated.push_back(event);
    // The pointers lead into made, which ends with this method, so it matters that the call copies
    // the events.
    InsertEventsAtCursor(generated);
}

void TEventList::InsertCommand(int id)
{
    const Event* event = EventAtRow(cursorRow);
    if (!event || !events)
        return;
    // An open cell is applied before the cursor's index is read, because applying it may move
    // events.
    if (editColumn >= 0)
        ApplyCellEdit();
    const int32_t index = CursorEventIndex();
    const NoteEntryMemory memory = owner.NoteEntry();
    // Each single insertion gets an undo range of just its own index. InsertOne prepares another
    // if it goes on to open a cell.
    auto single = [&](std::unique_ptr<Event> made, int column) {
        PrepareInsertUndo(index, index);
        InsertOne(std::move(made), column);
    };
    switch (id) {
    case Cmd::InsertNote: {
        const int32_t gate = memory.gate > 0 ? memory.gate : document.Song().Resolution();
        // Unlike the Insert key, the menu starts at note 60 whatever comes before, and opens the
        // cell in the cursor's present column.
        single(Make(60, 0, static_cast<uint16_t>(std::min(gate, MaxGate)), static_cast<uint16_t>(memory.velocity)),
            cursorColumn);
        return;
    }
    case Cmd::InsertProgram:
        single(Make(EVENT_PC, 0, NoBank, 0), ValueColumn);
        return;
    case Cmd::InsertControl:
        single(Make(EVENT_CC, 0, 0, 0), EventColumn);
        return;
    case Cmd::InsertExclusive: {
        auto exclusive = Make(EVENT_EXCLUSIVE, 0, 0, 0);
        const uint8_t bytes[] = {0xF0, 0x43, 0x10, 0x4C, 0xF7};
        exclusive->SetData(bytes);
        single(std::move(exclusive), -1);
        return;
    }
    case Cmd::InsertLyric:
        single(MakeText(EVENT_LYRIC, ""), -1);
        return;
    case Cmd::InsertComment:
        single(MakeText(EVENT_TEXT, "Text Message"), -1);
        return;
    case Cmd::InsertWrdPage:
        single(Make(EVENT_WRD_PAGE, 0, 0, 0), -1);
        EditCursorEvent();
        return;
    case Cmd::InsertWrdAdvance:
        single(Make(EVENT_WRD_ADVANCE, 0, 0, 0), -1);
        return;
    case Cmd::InsertPlugin:
        InsertPluginData();
        return;
    case Cmd::InsertDrumTemplate:
        InsertDrumTemplate();
        return;
    case Cmd::InsertFilterTemplate: {
        // Pairs of controller number and starting value, inserted in this order after the text and
        // the program change.
        static const std::pair<int, int> Controls[] = {{7, 100}, {10, 64}, {91, 40}, {93, 0}, {94, 0}, {73, 64},
            {144, 64}, {72, 64}, {74, 64}, {71, 64}, {143, 64}, {140, 64}, {141, 64}, {142, 64}};
        std::vector<std::unique_ptr<Event>> made;
        made.push_back(MakeText(EVENT_TEXT, "Parameters"));
        made.push_back(Make(EVENT_PC, 0, 0, 0));
        for (const auto& [number, value] : Controls)
            made.push_back(Make(EVENT_CC, static_cast<uint8_t>(number), 0, static_cast<uint16_t>(value)));
        InsertTemplate(made);
        return;
    }
    case Cmd::InsertPartEqTemplate: {
        std::vector<std::unique_ptr<Event>> made;
        made.push_back(MakeText(EVENT_TEXT, "Parameters"));
        for (int number : {175, 177, 176, 178})
            made.push_back(Make(EVENT_CC, static_cast<uint8_t>(number), 0, 64));
        InsertTemplate(made);
        return;
    }
    case Cmd::Properties:
        EditCursorEvent();
        return;
    default:
        return;
    }
}
