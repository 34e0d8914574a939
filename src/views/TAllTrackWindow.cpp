/*
 * Shows all tracks of the song as rows on one time axis, with notes and control changes in
 * miniature and an extra "End of tracks" row below. Painting reads the song under its lock; the
 * base class supplies scrolling, selection and the mouse handling that this pane narrows. Edits
 * are bracketed by PrepareEdit, which stores the undo state, and CommitEdit, which announces the
 * change. Notify keeps the row count in step with the song when tracks come or go.
 */
#include "views/TAllTrackWindow.h"

#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <map>

#include "base/AutoLock.h"
#include "base/TextCodec.h"
#include "model/EditState.h"
#include "model/ListOperations.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "resources/CommandIds.h"
#include "views/TLocationAllHeader.h"
#include "views/TTrackWindow.h"
#include "views/TrackMenu.h"
#include "views/TrackWindowHost.h"

namespace {
const QColor BoundRow(255, 224, 224);
const QColor OddLabel(224, 224, 224);
const QColor OddContent(224, 255, 224);
const QColor NoteColor(255, 0, 0);
const QColor ControlColor(0, 0, 255);
constexpr int32_t LabelLineHeight = 12;

// Pixels of column x from y toward end, end itself left out (nothing when equal).
void VerticalRun(QPainter& painter, int32_t x, int32_t y, int32_t end, const QColor& color)
{
    // The pixel at y is filled and the one at end is not, in either direction: y = 10 and end = 5
    // fill pixels 6 to 10, a height of 5.
    if (y < end)
        painter.fillRect(x, y, 1, end - y, color);
    else if (y > end)
        painter.fillRect(x, end + 1, 1, y - end, color);
}
} // namespace

// The base class fields are set before UpdateVerticalRange is called, with the row count including
// the end row. The owner may be null; BeginRange then binds the track itself.
TAllTrackWindow::TAllTrackWindow(TrackWindowHost& host, TTrackWindow* owner, QWidget* parent)
    : TInputWindowBase(host, owner, parent), host(host), window(owner)
{
    doubleBuffered = true;
    marginWidth = MarginWidth;
    rowHeight = StartRowHeight;
    maxRowHeight = MaxRowHeight;
    zoom = StartZoom;
    keepRows = true;
    allRowsOverlay = false;
    rowCount = TrackRowCount() + 1;
    contentWidth = std::max(0, ClientWidth() - marginWidth);
    UpdateVerticalRange();
}

// Counts real tracks without the end row, so a row number equal to this count means the end row.
// The clamp keeps row numbers within the song's slots.
int32_t TAllTrackWindow::TrackRowCount() const
{
    return std::clamp<int32_t>(document.Song().TrackCount(), 0, VDLFile::SlotCount);
}

void TAllTrackWindow::CreateHeader(bool)
{
    // Keeps a header that is already attached, so a repeated call does not make a second one.
    if (header)
        return;
    AttachHeader(new TLocationAllHeader(document, this));
}

// Paints labels and backgrounds of the visible rows, then lets the base class draw its grid on
// top. The content starts at x = 0, which puts the label margin at negative x.
void TAllTrackWindow::PaintGrid(QPainter& painter)
{
    VDLFile& song = document.Song();
    {
        AutoLock lock(song);
        const int32_t tracks = TrackRowCount();
        const int32_t firstVisible = VerticalPosition();
        const int32_t lastVisible = firstVisible + PageRows();
        painter.save();
        painter.setFont(paneFont);
        for (int32_t i = 0; i <= tracks; ++i) {
            if (i < firstVisible || i > lastVisible)
                continue;
            const int32_t a = i * rowHeight;
            // The end row has no track behind it, so name, port and highlight are all guarded by
            // this flag before the song is asked.
            const bool endRow = i == tracks;
            const QColor label = !endRow && i == track ? BoundRow : (i % 2 ? OddLabel : QColor(Qt::white));
            const QRect nameRect(-marginWidth, a, marginWidth, LabelLineHeight);
            const QString name = endRow
                ? tr("End of tracks")
                : QString::fromStdString(TextCodec::Cp932ToUtf8(std::string(song.Track(i).Name())));
            painter.fillRect(nameRect, label);
            painter.setPen(Qt::black);
            painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
            painter.fillRect(QRect(0, a, contentWidth, rowHeight), i % 2 ? OddContent : QColor(Qt::white));
            // The port line is painted only when the row is tall enough for two label lines.
            if (rowHeight >= TwoLineRowHeight) {
                const QRect portRect(-marginWidth, a + LabelLineHeight, marginWidth, LabelLineHeight);
                painter.fillRect(portRect, label);
                if (!endRow) {
                    const VDLTrack& header = song.Track(i);
                    // Port 0 with channel 9 reads "A10"; 255 in either field shows dashes.
                    const QString port = header.port == 255 || header.channel == 255
                        ? QStringLiteral("---")
                        : QString::asprintf("%c%02d", 'A' + header.port, header.channel + 1);
                    painter.drawText(portRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, port);
                }
            }
            painter.setPen(Qt::black);
            painter.drawLine(-marginWidth, a + rowHeight - 1, contentWidth, a + rowHeight - 1);
        }
        painter.restore();
    }
    TInputWindowBase::PaintGrid(painter);
}

// Every visible track from the measure 8 quarter notes before the left edge's
// measure to the right edge: notes as red dashes at their pitch (127 at the
// top of the row), control changes as blue bars from the stored value to the
// control's offset line, one per pixel column and track.
void TAllTrackWindow::PaintEvents(QPainter& painter)
{
    const int32_t resolution = Resolution();
    // These values serve as divisors or scale factors below, so nothing is painted until they are
    // positive.
    if (resolution <= 0 || zoom <= 0 || rowHeight <= 0)
        return;
    VDLFile& song = document.Song();
    AutoLock lock(song);
    const TimeSignatureList& conductor = song.conductor;
    const int64_t measureStart = conductor.PositionToTicks(Position(leftEdge.measure, 0));
    // Starting early catches notes that begin left of the view and sound into it. Near the start
    // of the song the result is held at 0.
    const int64_t from = std::max<int64_t>(0, measureStart - 8 * static_cast<int64_t>(resolution));
    const int32_t firstMeasure = conductor.TicksToPosition(from).measure;
    // Zoom is pixels per quarter note: 640 pixels at resolution 480 and zoom 48 cover 6400 ticks.
    // The 64-bit product avoids overflow.
    const int64_t right = leftEdgeTime + static_cast<int64_t>(contentWidth) * resolution / zoom;
    const int32_t tracks = TrackRowCount();
    const int32_t firstVisible = std::max(0, VerticalPosition());
    // Limited to the last real track, because the end row has no event list.
    const int32_t lastVisible = std::min(tracks - 1, VerticalPosition() + PageRows());
    // Leaves a margin inside the row: height 24 gives a span of 20, so pitch 127 lies 2 pixels
    // below the row's top and pitch 0 lies 22 below it.
    const int32_t span = rowHeight - 4;
    std::map<int32_t, LumpChangeControlTable> controlTables; // by module, for this paint
    for (int32_t t = firstVisible; t <= lastVisible; ++t) {
        const EventList& events = song.Events(t);
        const int32_t first = events.FirstIndexOfMeasure(firstMeasure);
        if (first < 0)
            continue;
        const int32_t rowTop = rowHeight * t;
        const int32_t y0 = rowTop + 2;
        // Looked up at the first control change of the track, so tracks without any cost no
        // lookup. A std::map keeps its elements in place, so the pointer survives later
        // insertions.
        const LumpChangeControlTable* controls = nullptr;
        int32_t lastControlX = INT32_MIN;
        const int32_t count = events.Count();
        for (int32_t i = first; i < count; ++i) {
            const Event* event = events.At(i);
            if (!event)
                continue;
            // Relies on the list being in time order: the first event at or beyond the right edge
            // ends the track.
            if (static_cast<int64_t>(event->time) >= right)
                break;
            const int32_t x = TimeToX(event->time);
            if (IsNoteKind(event->kind)) {
                const int32_t y = y0 + span * (127 - event->kind) / 127;
                // The extra pixel keeps a note with gate 0 visible. Gate 240 at zoom 48 and
                // resolution 480 gives 24 + 1 = 25 pixels.
                const int64_t width = static_cast<int64_t>(event->gate) * zoom / resolution + 1;
                const int32_t left = std::max(x, 0);
                // The end is computed from the unclipped x, so a note that starts left of the view
                // loses its hidden part and does not shift.
                const int32_t end = static_cast<int32_t>(std::min<int64_t>(x + width, contentWidth));
                if (end > left)
                    painter.fillRect(left, y, end - left, 1, NoteColor);
            } else if (event->kind == EVENT_CC && x != lastControlX) {
                if (!controls) {
                    const int32_t module = song.Track(t).module;
                    auto it = controlTables.find(module);
                    if (it == controlTables.end())
                        it = controlTables.emplace(module, host.ControlTable(module)).first;
                    controls = &it->second;
                }
                const LumpChangeControlRange& control = controls->controls[event->number];
                const int32_t range = control.maximum - control.minimum;
                // Avoids a division by zero below. Skipping before lastControlX is set leaves the
                // pixel column free for the next control change.
                if (range == 0)
                    continue;
                lastControlX = x;
                if (x < 0 || x >= contentWidth)
                    continue;
                // The raw stored value against the raw offset; a value outside
                // the control's range stays inside its own row.
                auto rowY = [&](int64_t value) {
                    // The largest value lies at the top. With range 127 and span 20, value 100
                    // lands 4 pixels below y0 and an offset of 64 lands 9 below, so the bar fills
                    // 4 to 8.
                    const int64_t y = y0 + (range - value) * span / range;
                    return static_cast<int32_t>(std::clamp<int64_t>(y, rowTop, rowTop + rowHeight - 1));
                };
                VerticalRun(painter, x, rowY(event->value), rowY(control.offset), ControlColor);
            }
        }
    }
}

void TAllTrackWindow::Notify(int code, int a, int b)
{
    // Returns before the base class sees it, so a selection notice causes no work in this pane.
    if (code == Notification::Selection)
        return;
    TInputWindowBase::Notify(code, a, b);
    if (code == Notification::Song || code == Notification::TrackHeader) {
        // The new count has to be in place before the vertical range is worked out from it.
        rowCount = TrackRowCount() + 1;
        SetTrack(track); // a deleted track may have taken the bound one along
        UpdateVerticalRange();
        dirty = true;
        update();
    }
}

void TAllTrackWindow::SetTrack(int32_t newTrack)
{
    BindTrack(newTrack);
    // The ruler stays on all tracks and the left edge where it is: only the highlight moves.
    InvalidateMargin();
}

// Hands the history a clone of the whole song, since a move can alter two tracks. Must run before
// the first change, and CommitEdit must follow.
void TAllTrackWindow::PrepareEdit() { document.History().ReadyUndo("AllTrack", document.Song().Clone(), 0, 0); }

void TAllTrackWindow::CommitEdit()
{
    Broadcast(Notification::Song, 0, 0);
    document.History().AddUndoBuffer();
}

void TAllTrackWindow::MoveSelection(const Position& newStart, int32_t oldFirstRow, int32_t newFirstRow)
{
    // Ctrl is read when the move is carried out, not when the drag began: held, it copies;
    // otherwise the source events are removed.
    const bool copy = (PointerModifiers() & Qt::ControlModifier) != 0;
    MoveBetweenTracks(oldFirstRow, newFirstRow, newStart, copy);
}

// Lifts the selected events into a clip, erases them from the source unless copying, and merges
// the clip into the target at newStart. A row outside the tracks, the end row included, or a
// selection that belongs to another track leaves the song and the undo history untouched.
void TAllTrackWindow::MoveBetweenTracks(int32_t oldRow, int32_t newRow, const Position& newStart, bool copy)
{
    const int32_t tracks = TrackRowCount();
    if (oldRow < 0 || oldRow >= tracks || newRow < 0 || newRow >= tracks)
        return;
    const EditSelection& selection = document.Edit().Selection();
    // A mask flags the events of its own track only; on any other list it
    // would pick unrelated events.
    if (!selection.IsActiveOnTrack(oldRow))
        return;
    // Mask and bounds are copied, so all steps below work with the same values whatever happens to
    // the selection meanwhile.
    const SelectionMask mask = selection.mask;
    const Position from = selection.from;
    const Position to = selection.to;
    VDLFile& song = document.Song();
    PrepareEdit();
    {
        // The lock ends with this block, so CommitEdit broadcasts after it is released.
        AutoLock lock(song);
        EventList& source = song.Events(oldRow);
        EventList clip;
        CopyRange(source, &mask, clip, from, to);
        // Comes after the copy, which needs the events still in place, and before the merge: when
        // both rows are the same, merged events would already be in the list that the mask is
        // applied to.
        if (!copy)
            EraseRange(source, &mask, from, to);
        EventList& target = song.Events(newRow);
        target.Normalize();
        MergeClip(target, clip, newStart);
    }
    CommitEdit();
}

// Switches to the clicked track first, through the owner window if there is one, so that the base
// class starts the range afterwards. Rows without a track start nothing.
void TAllTrackWindow::BeginRange(const Position& position, int32_t x, int32_t row)
{
    if (row < 0 || row >= TrackRowCount())
        return;
    if (window)
        window->ShowTrack(row);
    else
        SetTrack(row);
    TInputWindowBase::BeginRange(position, x, row);
}

void TAllTrackWindow::mousePressEvent(QMouseEvent* event)
{
    // Stored for any button, before the early return, because MarginContextClick opens its menu at
    // this point.
    pressGlobal = event->globalPosition().toPoint();
    const int32_t y = static_cast<int32_t>(event->position().y()) - headerOffset;
    const int32_t x = static_cast<int32_t>(event->position().x()) - marginWidth;
    // A left press on the end row or below it, margin included, is swallowed here. The flag makes
    // the move and release handlers swallow the rest of that drag, so the base class never sees a
    // release without its press.
    if (event->button() == Qt::LeftButton && y >= 0 && x <= contentWidth && RowAt(y) >= TrackRowCount()) {
        endRowPress = true;
        event->accept();
        return;
    }
    TInputWindowBase::mousePressEvent(event);
}

void TAllTrackWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (endRowPress && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    TInputWindowBase::mouseMoveEvent(event);
}

void TAllTrackWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (endRowPress && event->button() == Qt::LeftButton) {
        endRowPress = false;
        event->accept();
        return;
    }
    TInputWindowBase::mouseReleaseEvent(event);
}

std::unique_ptr<QMenu> TAllTrackWindow::BuildTrackMenu(int32_t row)
{
    const int32_t tracks = TrackRowCount();
    const bool trackRow = row >= 0 && row < tracks;
    // Moves the highlight to the row the menu is about.
    if (trackRow)
        SetTrack(row);
    TrackMenu::Offer offer;
    offer.open = trackRow;
    // Row 0 gets no remove entry, matching the check in RunTrackCommand.
    offer.remove = trackRow && row != 0;
    offer.properties = trackRow;
    return TrackMenu::Build(offer);
}

void TAllTrackWindow::MarginContextClick(int32_t row)
{
    std::unique_ptr<QMenu> menu = BuildTrackMenu(row);
    // A result of 0 means no command was chosen.
    if (const int32_t command = TrackMenu::Choose(*menu, pressGlobal))
        RunTrackCommand(row, command);
}

// Checks the row again for each command and does not rely on what the menu offered.
void TAllTrackWindow::RunTrackCommand(int32_t row, int32_t command)
{
    const int32_t tracks = TrackRowCount();
    const bool trackRow = row >= 0 && row < tracks;
    switch (command) {
    case Cmd::Properties:
        if (trackRow)
            host.TrackProperties(row);
        return;
    case Cmd::TrackInsert:
        // The clamp turns the end row into an insertion after the last track: with 16 tracks, row
        // 16 stays 16 and -1 becomes 0. The notice goes out only if a track was inserted; on that
        // code Notify recounts the rows.
        if (TrackMenu::InsertTrack(document, std::clamp(row, 0, tracks)))
            Broadcast(Notification::TrackHeader, -1, 0);
        return;
    case Cmd::TrackOpen:
        if (trackRow)
            host.OpenTrackWindow(row);
        return;
    case Cmd::Delete:
        // Track 0 is not deleted from here (the track manager can).
        if (trackRow && row != 0 && TrackMenu::DeleteTrack(document, row))
            Broadcast(Notification::TrackHeader, -1, 0);
        return;
    default:
        return;
    }
}
