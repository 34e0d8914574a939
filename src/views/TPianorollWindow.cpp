/*
 * Shows a track's notes as a piano roll and edits them with the mouse; row r stands for note 127 -
 * r throughout. Painting and hit testing share noteBoxes: PaintGrid empties it, PaintEvent refills
 * it with pointers to the drawn events, and HitBox searches it. A drag passes through DrawPress,
 * which picks or creates dragNote, DrawDrag, which moves a feedback rectangle without touching the
 * list, and DrawRelease, which makes the edit between PrepareEdit and CommitEdit. SetTrack and
 * Notify drop the boxes and the drag, whose pointers would otherwise outlive their events.
 */
#include "views/TPianorollWindow.h"

#include <QDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/DataManDispatcher.h"
#include "base/AutoLock.h"
#include "base/TextCodec.h"
#include "config/ModuleInformation.h"
#include "dialogs/TScaleAssistDialog.h"
#include "formats/EventRowText.h"
#include "model/ChordTable.h"
#include "model/EditState.h"
#include "model/EventList.h"
#include "model/ScaleTable.h"
#include "model/VDLFile.h"
#include "views/PaneOwner.h"
#include "views/PianorollServices.h"
#include "views/ViewDocument.h"

namespace {
const QColor White(255, 255, 255);
const QColor LightGrey(224, 224, 224);
const QColor Pink(255, 224, 224);
const QColor LightBlue(224, 224, 255);
const QColor LightYellow(255, 255, 224);
const QColor LightGreen(224, 255, 224);
const QColor LightCyan(224, 255, 255);
const QColor RowLine(192, 192, 192);
const QColor Purple(128, 0, 128);

// Pitch classes count semitones from C = 0, so these are the five raised notes of the octave.
constexpr bool IsBlackKey(int pc) { return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; }

// Louder notes are more magenta: green falls by 2 per velocity step.
QColor VelocityColour(int32_t velocity) { return QColor(255, (254 - 2 * velocity) & 0xFF, 255); }
} // namespace

TPianorollWindow::TPianorollWindow(
    ViewDocument& document, PaneOwner* owner, PianorollServices* services, QWidget* parent)
    : TInputWindowBase(document, owner, parent), services(services)
{
    rowHeight = 12;
    maxRowHeight = 12;
    rowCount = 128;
    doubleBuffered = true;
    allRowsOverlay = false;
    showCursor = true;
    // PaintEvent stops at this number, so the vector does not reallocate while painting.
    noteBoxes.reserve(MaxNoteBoxes);
    SetVerticalPosition(InitialScrollRow);
    UpdateVerticalRange();
}

TPianorollWindow::~TPianorollWindow()
{
    // A note still sounding would otherwise lose the window that has to stop it.
    if (previewNote >= 0 && services)
        services->StopPreviewNote();
}

// A pane without a track header behaves as a melody track.
int32_t TPianorollWindow::TrackMode() const { return trackHeader ? trackHeader->mode : Melody; }

// Without services the pane keeps its own defaults; DrawRelease stores a resized gate in the
// matching place.
NoteDefaults TPianorollWindow::Defaults() const { return services ? services->Defaults() : ownDefaults; }

void TPianorollWindow::UpdateVerticalRange()
{
    TInputWindowBase::UpdateVerticalRange();
    // Set after the base's update so that this pane's page step has the last word.
    if (verticalBar)
        verticalBar->setPageStep(PageStepRows);
}

void TPianorollWindow::SetTrack(int32_t newTrack)
{
    // The boxes and the drag refer to the old track's events, so they go before the base switches
    // tracks. The reset drum key makes DrumName load its table again.
    noteBoxes.clear();
    AbandonDrag();
    drumKey = -1;
    TInputWindowBase::SetTrack(newTrack);
}

// Any change of the bound track's events or header may free the events the
// boxes and the drag point at: both go before anything else looks at them.
void TPianorollWindow::Notify(int code, int a, int b)
{
    // A negative track number in the notification means that it concerns any track, this one
    // included.
    if (code == Notification::Song || code == Notification::ConductorList
        || ((code == Notification::TrackHeader || code == Notification::TrackEvents) && (a == track || a < 0))
        || code == Notification::ModulesReloaded) {
        noteBoxes.clear();
        AbandonDrag();
        drumKey = -1;
        if (code == Notification::ModulesReloaded)
            InvalidateContent();
    }
    TInputWindowBase::Notify(code, a, b);
}

void TPianorollWindow::AbandonDrag()
{
    // A preview can sound with no note in hand, so both are checked before there is nothing to do.
    if (!dragNote && previewNote < 0)
        return;
    // The rectangle is invalidated before it is cleared; afterwards the place to repaint would be
    // lost.
    if (!feedbackRect.isEmpty())
        InvalidateContentRect(feedbackRect);
    // The pointer is dropped before createdNote is freed, because it may point at that very note.
    dragNote = nullptr;
    createdNote.reset();
    grabbedBox = -1;
    feedbackRect = QRect();
    resizing = false;
    velocityDrag = false;
    overEdge = false;
    if (previewNote >= 0 && services)
        services->StopPreviewNote();
    previewNote = -1;
}

const QString& TPianorollWindow::DrumName(int32_t note) const
{
    static const QString none;
    if (note < 0 || note > 127 || !trackHeader)
        return none;
    const ModuleInformation* module = services ? services->TrackModule(track) : nullptr;
    // Module number, bank MSB, bank LSB and program take one byte each: 1, 0x7F, 0 and 2 give
    // 0x017F0002. No module counts as 0xFF.
    const int32_t key = (module ? module->number & 0xFF : 0xFF) << 24 | trackHeader->drumBankMsb << 16
        | trackHeader->drumBankLsb << 8 | trackHeader->drumProgram;
    // The table of 128 names is rebuilt only when the key changes, so painting a screen of rows
    // costs one lookup pass at most. The returned reference points into this table, and its text
    // changes with the next rebuild.
    if (key != drumKey) {
        drumKey = key;
        for (int n = 0; n < 128; ++n) {
            const std::string* name = module ? module->FindInstrumentName('N', trackHeader->drumBankLsb,
                                          trackHeader->drumBankMsb, trackHeader->drumProgram, n)
                                             : nullptr;
            drumNames[static_cast<size_t>(n)]
                = name ? QString::fromStdString(TextCodec::Cp932ToUtf8(*name)) : QString();
        }
    }
    return drumNames[static_cast<size_t>(note)];
}

QColor TPianorollWindow::RowColour(int32_t row) const
{
    const int n = 127 - row;
    if (n < 0 || n > 127)
        return White;
    const int pc = n % 12;
    if (assistMode == BlackAndWhite)
        return IsBlackKey(pc) ? LightGrey : White;
    if (assistMode == ScaleAssist) {
        // The second modulo keeps the distance above the tonic in 0..11: note 2 with tonic 7 gives
        // -5, then 7.
        const int d = ((n - ScaleTable::Tonic(scaleKey)) % 12 + 12) % 12;
        if (d == 0)
            return Pink;
        return ScaleTable::IsDegree(scaleKey, d) ? White : LightGrey;
    }
    // The distance above the chord root, brought into 0..11 in the same way; ToneOf turns it into
    // one of the row colours.
    const int d = ((n - chordRoot) % 12 + 12) % 12;
    switch (ChordTable::ToneOf(chordType, d)) {
    case 0:
        return LightBlue;
    case 1:
        return LightGreen;
    case 2:
        return LightGrey;
    case 3:
        return LightYellow;
    case 4:
        return Pink;
    default:
        return White;
    }
}

void TPianorollWindow::PaintGrid(QPainter& painter)
{
    const int32_t margin = marginWidth;
    const int32_t width = contentWidth;
    const int32_t mode = TrackMode();
    // Rows this thin get neither keys nor lines on a melody track, so one white fill serves for
    // them together.
    if (rowHeight < 3)
        painter.fillRect(QRect(-margin, 0, margin + width, 128 * rowHeight), White);
    // The lower edge of the view in content coordinates; whatever lies below the 128 note rows is
    // filled grey.
    const int32_t bottom = VerticalPosition() * rowHeight + std::max(0, ClientHeight() - headerOffset);
    if (bottom > 128 * rowHeight)
        painter.fillRect(QRect(-margin, 128 * rowHeight, margin + width, bottom - 128 * rowHeight), LightGrey);
    painter.save();
    painter.setFont(paneFont);
    const QFontMetrics metrics(paneFont);
    const int32_t first = VerticalPosition();
    // The loop includes this row, so a partly visible one is painted. Row 128 lies below the
    // lowest note and just gets a white strip.
    const int32_t last = std::min(128, first + PageRows());
    for (int32_t r = first; r <= last; ++r) {
        const int32_t y = r * rowHeight;
        if (r == 128) {
            painter.fillRect(QRect(-margin, y, margin + width, rowHeight), White);
            break;
        }
        const int n = 127 - r;
        const int pc = n % 12;
        if (mode == Rhythm || mode == Sfx) {
            const QColor fill = r % 2 == 0 ? LightCyan : White;
            painter.fillRect(QRect(-margin, y, margin + width, rowHeight), fill);
            // Drum names need rows of at least 8 pixels; lower rows show only their stripes.
            if (rowHeight > 7) {
                const QString& name = DrumName(n);
                if (!name.isEmpty()) {
                    painter.setPen(Qt::black);
                    painter.drawText(QRect(-margin, y, margin - 3, rowHeight), Qt::AlignRight | Qt::AlignTop, name);
                }
            }
            if (rowHeight > 3)
                painter.fillRect(QRect(0, y, width, 1), RowLine);
            continue;
        }
        if (rowHeight > 3) {
            // Lines are one-pixel rectangles: filling is much cheaper than stroking.
            painter.fillRect(QRect(0, y, width, rowHeight), RowColour(r));
            // The black line on top of a B row is the boundary to the C above it, so it marks the
            // octaves.
            painter.fillRect(QRect(0, y, width, 1), pc == 11 ? QColor(Qt::black) : RowLine);
            if (!IsBlackKey(pc)) {
                painter.fillRect(QRect(-margin, y, margin, rowHeight), White);
                // E and B have a white key directly above them, so these two need a line of their
                // own; the other white keys are parted by the line through the black key's row.
                if (pc == 4 || pc == 11)
                    painter.fillRect(QRect(-margin, y, margin, 1), Qt::black);
            } else {
                // The black key covers the left half of the margin. In the right half the white
                // keys on either side meet at the middle of the row.
                const int32_t half = margin / 2;
                painter.fillRect(QRect(-margin, y, half, rowHeight), Qt::black);
                painter.fillRect(QRect(-margin + half, y, margin - half, rowHeight), White);
                painter.fillRect(QRect(-margin + half, y + rowHeight / 2, margin - half, 1), Qt::black);
            }
        }
        if (pc == 0) {
            painter.setPen(Qt::black);
            const int32_t rowBottom = y + rowHeight;
            // Note 60 is labelled 60 / 12 - 1 = 4, thus C4. The text box is 12 pixels high
            // whatever the row height and rests on the row's lower edge.
            painter.drawText(QRect(-margin, rowBottom - 12, margin - 3, 12), Qt::AlignRight | Qt::AlignBottom,
                tr("C%1").arg(n / 12 - 1));
        }
    }
    painter.restore();
    TInputWindowBase::PaintGrid(painter);
    // The boxes of the previous paint are void from here on; PaintEvent collects the new ones.
    noteBoxes.clear();
}

// The base's lines, drawn as one-pixel rectangles over the visible rows only
// (a line through all 128 rows costs far more to clip).
void TPianorollWindow::PaintGridLine(QPainter& painter, const Position& position, int32_t x)
{
    static const QColor Navy(0, 0, 128);
    static const QColor DarkGreen(0, 128, 0);
    if (position.tick == 0) {
        // At zoom 2 and below only every fourth measure keeps its line, and lines inside a measure
        // appear only above zoom 12.
        if (zoom <= 2 && position.measure % 4 != 0)
            return;
    } else if (zoom <= 12) {
        return;
    }
    const int32_t top = VerticalPosition() * rowHeight;
    const int32_t bottom = std::min(rowHeight * rowCount, top + contentHeight);
    if (bottom < top)
        return;
    // A rhythm note is a circle whose left edge is at its time, so the line moves half a circle to
    // run through the centre.
    const int32_t at = TrackMode() == Rhythm ? x + CircleWidth / 2 : x;
    painter.fillRect(QRect(at, top, 1, bottom - top + 1), position.tick == 0 ? Navy : DarkGreen);
}

void TPianorollWindow::DrawNote(
    QPainter& painter, int32_t note, int32_t x, int32_t width, int32_t velocity, bool selected) const
{
    const int32_t y = (127 - note) * rowHeight;
    const QColor fill = selected ? QColor(Qt::black) : VelocityColour(velocity);
    // Rows under 4 pixels have no room for an outline: the note becomes a purple line that shows
    // neither velocity nor selection.
    if (rowHeight < 4) {
        painter.fillRect(QRect(x, y, std::max(1, width + 1), 1), Purple);
        return;
    }
    // Rhythm notes have a fixed width, so the gate does not show.
    if (TrackMode() == Rhythm) {
        painter.save();
        painter.setPen(Purple);
        painter.setBrush(fill);
        painter.drawEllipse(QRect(x, y, CircleWidth, rowHeight - 1));
        painter.restore();
        return;
    }
    // The outline is the rectangle itself, the fill what lies inside it.
    const int32_t w = std::max(1, width);
    painter.fillRect(QRect(x, y, w, rowHeight), Purple);
    // Notes one or two pixels wide are all outline; a width of 10 leaves 8 for the fill.
    if (w > 2)
        painter.fillRect(QRect(x + 1, y + 1, w - 2, rowHeight - 2), fill);
}

// Notes that began left of the view are drawn from their start: the margin keeps them out.
void TPianorollWindow::PaintEvents(QPainter& painter)
{
    painter.save();
    // The clip is intersected with the one already set, so a partial repaint stays partial.
    painter.setClipRect(QRect(0, VerticalPosition() * rowHeight, contentWidth, contentHeight), Qt::IntersectClip);
    TInputWindowBase::PaintEvents(painter);
    painter.restore();
}

void TPianorollWindow::PaintEvent(QPainter& painter, const Event& event, int32_t x, bool selected)
{
    // For a note the event's kind is the note number itself. The dragged note is left out because
    // paintEvent draws it at its feedback place.
    if (!IsNoteKind(event.kind) || &event == dragNote)
        return;
    const int32_t resolution = Resolution();
    if (resolution <= 0)
        return;
    // Zoom is the number of pixels per resolution ticks: gate 240 at zoom 24 and resolution 480 is
    // 12 pixels wide. The product is formed in 64 bits so that it cannot overflow.
    const int32_t width = static_cast<int32_t>(static_cast<int64_t>(event.gate) * zoom / resolution);
    DrawNote(painter, event.kind, x, width, event.value, selected);
    // No boxes are collected during a drag. Notes beyond the limit are drawn but cannot be hit.
    if (dragNote || noteBoxes.size() >= MaxNoteBoxes)
        return;
    const int32_t y = (127 - event.kind) * rowHeight;
    if (rowHeight < 4)
        noteBoxes.push_back({x, y, x, y, &event});
    else if (TrackMode() == Rhythm)
        noteBoxes.push_back({x, y, x + CircleWidth, y + rowHeight, &event});
    else
        noteBoxes.push_back({x, y, x + width, y + rowHeight, &event});
}

int32_t TPianorollWindow::HitBox(int32_t x, int32_t row) const
{
    const int note = 127 - row;
    // Where notes of one pitch overlap, the one painted first wins. The result is an index into
    // the current boxes and is void after the next paint.
    for (size_t i = 0; i < noteBoxes.size(); ++i) {
        const NoteBox& box = noteBoxes[i];
        if (!box.Empty() && box.left <= x && x <= box.right && box.event->kind == note)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool TPianorollWindow::InEndPart(const NoteBox& box, int32_t x)
{
    // The end part is the last fifth: for a box from 100 to 150 it starts at 140.
    return x >= box.left + (box.right - box.left) * 8 / 10;
}

int32_t TPianorollWindow::DrawPress(const Position& position, int32_t x, int32_t row, bool isFree, bool doubleClick)
{
    // Leftovers of a drag that never saw its release are cleared before a new one begins.
    AbandonDrag();
    notePressOffset = 0;
    freeMove = isFree;
    resizing = false;
    velocityDrag = false;
    if (x < 0 || !events)
        return 0;
    const int32_t hit = HitBox(x, row);
    if (hit >= 0) {
        const NoteBox& box = noteBoxes[static_cast<size_t>(hit)];
        velocityDrag = (PointerModifiers() & Qt::ControlModifier) != 0;
        dragNote = box.event;
        if (velocityDrag) {
            // Velocity follows the pointer on the screen, so scrolling the content under it does
            // not count as movement.
            pressScreenY = pointerScreenY = mapToGlobal(LastPointer()).y();
        } else {
            const int32_t mode = TrackMode();
            // Drum notes can be moved but not resized, wherever they are grabbed.
            if (mode == Rhythm || mode == Sfx || !InEndPart(box, x)) {
                resizing = false;
                // The offset refers to the edge being dragged. On a box from 100 to 150 a press at
                // 110 moves the note with offset 10, and a press at 145 resizes it with offset -5.
                notePressOffset = x - box.left;
            } else {
                resizing = true;
                notePressOffset = x - box.right;
            }
        }
        grabbedBox = hit;
        // The feedback starts exactly on the note, so a press without movement shows no jump. A
        // QRect made of two points includes both, hence the - 1.
        feedbackRect = QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
        feedbackNote = box.event->kind;
        feedbackVelocity = box.event->value;
        // The picture is painted anew so that the grabbed note disappears from it and only its
        // feedback remains.
        InvalidateContent();
        return notePressOffset;
    }
    // A single press on an empty place creates nothing.
    if (!doubleClick)
        return 0;
    const int32_t mode = TrackMode();
    const int32_t resolution = Resolution();
    // Drum notes are created with the shortest gate; other notes take the default length for this
    // resolution.
    const int32_t gate = mode == Rhythm || mode == Sfx ? 1 : Defaults().GateFor(resolution);
    const int64_t time = Conductor()->PositionToTicks(position);
    // The new note belongs to createdNote and not to the list until the release inserts it, so an
    // abandoned drag leaves the track unchanged. The clamps keep the values within the event's
    // field sizes.
    createdNote = std::make_unique<Event>(static_cast<uint8_t>(std::clamp(127 - row, 0, 127)), 0,
        static_cast<uint32_t>(std::clamp<int64_t>(time, 0, UINT32_MAX)),
        static_cast<uint16_t>(std::clamp(gate, 1, 65535)),
        static_cast<uint16_t>(std::clamp(Defaults().velocity, 1, 127)));
    dragNote = createdNote.get();
    grabbedBox = -1;
    return 0;
}

int32_t TPianorollWindow::DragVelocity() const
{
    if (!dragNote)
        return 0;
    // Upwards is louder: 4 pixels per step, truncated towards zero.
    const int32_t v = dragNote->value - (pointerScreenY - pressScreenY) / 4;
    // Worked out from the note's stored value on each call, so nothing adds up during the drag:
    // value 100 with the pointer 11 pixels higher gives 100 + 2 = 102.
    return std::clamp(v, 1, 127);
}

QRect TPianorollWindow::FeedbackFor(int32_t x, int32_t row, int32_t& note, int32_t& velocity) const
{
    const int32_t resolution = Resolution();
    // Needs a dragNote, which DrawDrag has checked. The note's own place and width are the start,
    // and each kind of drag changes only its part of them.
    const int32_t ownX = TimeToX(dragNote->time);
    const int32_t ownWidth = resolution > 0 ? static_cast<int32_t>(int64_t(dragNote->gate) * zoom / resolution) : 0;
    note = dragNote->kind;
    velocity = dragNote->value;
    int32_t left = ownX;
    int32_t width = ownWidth;
    if (resizing) {
        // The start stays fixed and the pointer sets the end; left of the start the width is 0,
        // which is shown as one pixel.
        width = std::max(0, x - ownX);
    } else if (velocityDrag) {
        velocity = DragVelocity();
    } else if (freeMove) {
        // A free move changes the pitch and keeps the time, so the left edge stays.
        note = std::clamp(127 - row, 0, 127);
    } else {
        note = std::clamp(127 - row, 0, 127);
        left = x;
    }
    if (TrackMode() == Rhythm)
        width = CircleWidth;
    const int32_t top = (127 - note) * rowHeight;
    return QRect(left, top, std::max(1, width), rowHeight);
}

void TPianorollWindow::DrawDrag(const Position&, int32_t x, int32_t row, bool buttonDown)
{
    if (!buttonDown) {
        // With no button down this is only a hover test that records whether the pointer is over
        // the end part of a note.
        const int32_t hit = HitBox(x, row);
        const bool end = hit >= 0 && InEndPart(noteBoxes[static_cast<size_t>(hit)], x);
        resizing = end;
        overEdge = end;
        return;
    }
    const int32_t note = 127 - row;
    // The preview sounds again only when the pointer reaches another row, and it does so even with
    // no note in hand.
    if (note != previewNote && note >= 0 && note <= 127) {
        if (services)
            services->PlayPreviewNote(track, note);
        previewNote = note;
    }
    if (!dragNote)
        return;
    pointerScreenY = mapToGlobal(LastPointer()).y();
    // Both the old and the new rectangle are repainted, or the feedback would leave a trail.
    if (!feedbackRect.isEmpty())
        InvalidateContentRect(feedbackRect);
    feedbackRect = FeedbackFor(x, row, feedbackNote, feedbackVelocity);
    InvalidateContentRect(feedbackRect);
}

void TPianorollWindow::HideDragFeedback()
{
    if (feedbackRect.isEmpty())
        return;
    // The drag itself goes on; the next DrawDrag works out a new rectangle.
    InvalidateContentRect(feedbackRect);
    feedbackRect = QRect();
}

void TPianorollWindow::DrawRelease(const Position&, int32_t x, int32_t row)
{
    if (services && previewNote >= 0)
        services->StopPreviewNote();
    previewNote = -1;
    if (!dragNote || !events)
        return;
    InvalidateContent();
    const int32_t resolution = Resolution();
    const TimeSignatureList& conductor = *Conductor();
    const int32_t note = std::clamp(127 - row, 0, 127);
    // Has to be read while dragNote is still set, as DragVelocity returns 0 without it.
    const int32_t velocity = DragVelocity();
    // From here exactly one of the two is set: created for a note from a double click, grabbed for
    // one in the list.
    std::unique_ptr<Event> created = std::move(createdNote);
    const Event* grabbed = created ? nullptr : dragNote;
    // The drag state moves into locals and is cleared before the list changes, because the edit
    // can free the event it points at.
    dragNote = nullptr;
    feedbackRect = QRect();
    const bool wasResize = resizing, wasFree = freeMove, wasVelocity = velocityDrag;
    resizing = false;
    velocityDrag = false;
    overEdge = false;
    AutoLock lock(events->Lock());
    // The grabbed event is looked up by its address under the lock, since it may have been removed
    // during the drag.
    const int32_t index = grabbed ? events->IndexOf(grabbed) : -1;
    if (grabbed && index < 0)
        return; // the event left the list: nothing to edit
    // Comes after the checks that return early and before the first change to the list.
    PrepareEdit();
    if (!wasResize && !wasFree && !wasVelocity) {
        const Position p = Snapped(XToPosition(x));
        std::unique_ptr<Event> moved = std::move(created);
        if (!moved) {
            // The values are copied before the delete, after which the grabbed pointer must not be
            // used. The note then goes in again at the snapped position, so the list stays in time
            // order.
            moved = std::make_unique<Event>(grabbed->kind, 0, grabbed->time, grabbed->gate, grabbed->value);
            events->DeleteRange(index);
            events->Normalize();
        }
        moved->kind = static_cast<uint8_t>(note);
        events->Insert(std::move(moved), p);
        events->Normalize();
    } else if (wasFree) {
        if (created) {
            created->kind = static_cast<uint8_t>(note);
            // The position is worked out before the insert call, where the note is moved out of
            // created.
            const Position at = conductor.TicksToPosition(created->time);
            events->Insert(std::move(created), at);
        } else {
            events->At(index)->kind = static_cast<uint8_t>(note);
        }
        events->Normalize();
    } else if (wasVelocity) {
        // Pitch and time stay the same, so the event is changed in place without sorting.
        if (index >= 0)
            events->At(index)->value = static_cast<uint16_t>(velocity);
    } else if (index >= 0) {
        Event* target = events->At(index);
        const int32_t startX = TimeToX(target->time);
        // A release at or left of the note's start leaves the length as it was.
        if (x > startX && zoom > 0) {
            // The reverse of the width calculation in PaintEvent: 12 pixels at zoom 24 and
            // resolution 480 make a gate of 240.
            int64_t gate = static_cast<int64_t>(resolution) * (x - startX) / zoom;
            // Without an owner there is no grid, and -1 leaves the length unsnapped.
            const int32_t step = owner ? owner->GridStep(resolution, PaneOwner::LengthGrid) : -1;
            if (step > 0) {
                // The end of the note is snapped and not its length, so the end falls on the grid
                // even if the start does not.
                const Position end = SnapToGrid(conductor, conductor.TicksToPosition(target->time + gate), step);
                gate = conductor.PositionToTicks(end) - static_cast<int64_t>(target->time);
            }
            // A gate is a 16-bit length of at least one tick: it never wraps.
            target->gate = static_cast<uint16_t>(std::clamp<int64_t>(gate, 1, 65535));
            // The new length becomes the default for the next note created.
            if (services)
                services->SetDefaultGate(target->gate);
            else
                ownDefaults.gate = target->gate;
        }
    }
    CommitEdit();
}

bool TPianorollWindow::ShiftSelectionTime(int32_t tickDelta, const SelectionMask& mask)
{
    // In this pane a shift in time changes the gates of the selected notes while their starts
    // stay. The result tells whether anything changed.
    if (!events)
        return false;
    bool changed = false;
    AutoLock lock(events->Lock());
    const int32_t count = events->Count();
    for (int32_t i = 0; i < count; ++i) {
        Event* event = events->At(i);
        if (!event || !IsNoteKind(event->kind) || !IsSelected(&mask, i))
            continue;
        // Shortening stops at one tick, lengthening at the longest gate.
        const auto gate = static_cast<uint16_t>(std::clamp<int64_t>(int64_t(event->gate) + tickDelta, 1, 65535));
        // A note already at its limit does not count as a change.
        if (gate != event->gate) {
            event->gate = gate;
            changed = true;
        }
    }
    return changed;
}

bool TPianorollWindow::ShiftClipRows(int32_t rowDelta, EventList& clip)
{
    bool changed = false;
    AutoLock lock(clip.Lock());
    for (int32_t i = 0; i < clip.Count(); ++i) {
        Event* event = clip.At(i);
        if (!event || !IsNoteKind(event->kind))
            continue;
        // Rows count downwards and notes upwards, hence the minus: a shift of 2 rows turns note 60
        // into 58. Each note is clamped on its own, so notes close together can meet at 0 or 127.
        const auto note = static_cast<uint8_t>(std::clamp(int32_t(event->kind) - rowDelta, 0, 127));
        if (note != event->kind) {
            event->kind = note;
            changed = true;
        }
    }
    return changed;
}

void TPianorollWindow::RestrictMaskToRows(SelectionMask& mask, const EventList& list, int32_t first, int32_t last)
{
    // The bounds swap when rows become notes: rows 60 to 70 are notes 57 to 67.
    const int32_t lowest = 127 - last;
    const int32_t highest = 127 - first;
    AutoLock lock(list.Lock());
    // The list and the mask may differ in length; only the part they share is visited.
    const int32_t count = std::min<int32_t>(list.Count(), static_cast<int32_t>(mask.size()));
    for (int32_t i = 0; i < count; ++i) {
        const Event* event = list.At(i);
        // Events that are not notes have no row here, so they leave the mask as well.
        if (!event || !IsNoteKind(event->kind) || event->kind < lowest || event->kind > highest)
            mask[static_cast<size_t>(i)] = 0;
    }
}

bool TPianorollWindow::ContextClick(const Position&, int32_t x, int32_t row)
{
    const int32_t hit = HitBox(x, row);
    if (hit < 0 || !events)
        return false;
    // The box holds a pointer from the last paint, so the event is searched for in the list again.
    // A hit note returns true even when it cannot be edited.
    const int32_t index = events->IndexOf(noteBoxes[static_cast<size_t>(hit)].event);
    if (index < 0 || !services)
        return true;
    bool prepared = false;
    // The callback lets EditNote decide when the edit is prepared; without that call nothing is
    // committed, whatever the result.
    const int result = services->EditNote(*events, index, this, [&] {
        PrepareEdit();
        prepared = true;
    });
    if (prepared && (result == 1 || result == 6))
        CommitEdit();
    return true;
}

void TPianorollWindow::MarginContextClick(int32_t)
{
    // The dialog starts from the current settings, and leaving it without accepting changes
    // nothing.
    TScaleAssistDialog dialog(this, {assistMode, scaleKey, chordRoot, chordType});
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TScaleAssistDialog::TData chosen = dialog.Data();
    assistMode = chosen.mode;
    scaleKey = chosen.scaleKey;
    chordRoot = chosen.chordRoot;
    chordType = chosen.chordType;
    // RowColour reads these settings for each row, so the whole picture is repainted.
    InvalidateContent();
}

QString TPianorollWindow::RowLabel(int32_t measure, int32_t row) const
{
    // During a velocity drag the velocity takes the place of the note name.
    if (velocityDrag && dragNote)
        return tr("Velo=%1").arg(DragVelocity());
    const int32_t note = std::clamp(127 - row, 0, 127);
    if (TrackMode() != Melody)
        return DrumName(note);
    const uint8_t key = Conductor()->Find(static_cast<uint32_t>(measure)).key;
    // Note 60 shows octave 4 and [ 60]; the fixed widths keep the label from shifting as the
    // pointer moves.
    return QString::asprintf("%2s%2d [%3d]", NoteName(note, (key & 8) != 0), note / 12 - 1, note);
}

// The drag feedback goes over the picture and the overlay on the window; the
// back buffer never holds it, so repainting its rectangle removes it.
void TPianorollWindow::paintEvent(QPaintEvent* event)
{
    TInputWindowBase::paintEvent(event);
    if (!dragNote || feedbackRect.isEmpty())
        return;
    QPainter window(this);
    // The clip keeps the feedback out of the margin and the header, and the shift lets DrawNote
    // work in content coordinates.
    window.setClipRect(QRect(marginWidth, headerOffset, contentWidth, contentHeight));
    window.translate(ContentOrigin());
    const int32_t width = TrackMode() == Rhythm ? CircleWidth : feedbackRect.width();
    // Drawn as unselected, so the fill shows the velocity as it changes during the drag.
    DrawNote(window, feedbackNote, feedbackRect.left(), width, feedbackVelocity, false);
}
