/*
 * Shows the events of one track as a grid of fixed-width text and turns mouse input into cursor
 * moves, selections and edits. The vector rows ties it together: an entry of zero or more is an
 * event index, a negative entry is a measure separator, and painting, hit testing and selecting go
 * through it. SetTrack binds the list and RebuildRows fills rows; Notify rebuilds or repairs
 * cursor, anchor and scroll position when the song changes. An edit has to be bracketed, with
 * PrepareListUndo or PrepareInsertUndo before it and FinishListEdit after it.
 */
#include "views/TEventList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "app/GuiGuard.h"
#include "base/AutoLock.h"
#include "base/TextCodec.h"
#include "config/ModuleManager.h"
#include "config/PluginManager.h"
#include "dialogs/EditEvent.h"
#include "dialogs/TLyricPageDialog.h"
#include "formats/EventRowText.h"
#include "model/EditState.h"
#include "model/EventList.h"
#include "model/UndoEventDelete.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "model/VDLTrack.h"
#include "views/EventListOwner.h"
#include "views/ViewDocument.h"

// The first two numbers are the first and last character column of a cell, both inclusive, and the
// third is its width in characters: Step covers 11 to 14, so 4. PaintRow and HeaderLine repeat
// these positions as literals, so a change here has to be made there too.
const TEventList::ColumnInfo TEventList::Columns[ColumnCount] = {
    {1, 9, 9, "Meas Tick"},
    {11, 14, 4, "Step"},
    {16, 30, 15, "Event"},
    {31, 36, 6, "Gate"},
    {37, 47, 11, "Vel/Value"},
};

namespace {
const QColor DarkGreen(0, 128, 0);

// Red sits in the lowest byte, so 0xFF8000 gives red 0, green 128, blue 255.
QColor FromColorRef(uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
        static_cast<int>((colour >> 16) & 0xFF));
}

// Event texts are CP932 bytes; they have to become UTF-8 before Qt can take them, or Japanese
// names would come out garbled.
QString Decode(const std::string& bytes) { return QString::fromStdString(TextCodec::Cp932ToUtf8(bytes)); }

// Text of a cell from x, clipped at right (the row's background is drawn already).
void Text(QPainter& painter, int x, int right, int y, int height, const QString& text, const QColor& ink)
{
    if (right <= x || text.isEmpty())
        return;
    painter.setPen(ink);
    // Short ASCII text fits its cell in a fixed-pitch font and takes the
    // plain (unclipped) path; anything else is clipped to the cell.
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    const QFontMetrics metrics = painter.fontMetrics();
    // The width of '0' stands for any character, which holds only while the list font is
    // fixed-pitch.
    if (plain && text.size() * metrics.horizontalAdvance(QLatin1Char('0')) <= right - x) {
        // This overload takes the baseline, not the top edge, so the ascent is added to line the
        // text up with the rectangle variant below.
        painter.drawText(QPoint(x, y + 1 + metrics.ascent()), text);
        return;
    }
    painter.drawText(QRect(x, y + 1, right - x, height - 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}
} // namespace

TEventList::TEventList(ViewDocument& document, EventListOwner& owner, QWidget* parent)
    : QWidget(parent), document(document), owner(owner)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Every paint covers the whole client area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The widget is still hidden, so Qt delivers the resize event later, before the first show.
    // resizeEvent uses verticalBar, which does not exist yet at this point.
    resize(300, 400);
    verticalBar = new QScrollBar(Qt::Vertical, this);
    verticalBar->setFocusPolicy(Qt::NoFocus);
    // Reached when the user moves the bar. Code that sets the bar itself blocks its signals, so
    // this does not loop back.
    connect(verticalBar, &QScrollBar::valueChanged, this,
        [this](int value) { GuiGuard::Run([&] { ScrollToRow(value, false); }); });
    // Single shot: DragTo starts it again after each scrolled row, which sets the pace of
    // scrolling during a drag.
    repeatTimer.setSingleShot(true);
    repeatTimer.setInterval(RepeatMilliseconds);
    connect(&repeatTimer, &QTimer::timeout, this, [this] { GuiGuard::Run([&] { OnRepeat(); }); });
    Attach();
}

TEventList::~TEventList() { Detach(); }

QSize TEventList::sizeHint() const
{
    return QSize(PreferredCharacters * characterWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent), 400);
}

void TEventList::SetListFont(const QFont& newFont)
{
    font = newFont;
    setFont(newFont);
    update();
}

// The header is painted as one string, so a translation must keep every title at its character
// position.
QString TEventList::HeaderLine()
{
    // The column headers in their character columns.
    return QCoreApplication::translate("TEventList", " Meas Tick Step Event           Gate   Vel/Value");
}

const ModuleInformation* TEventList::Module() const
{
    // Null is a normal result here: there may be no module manager, no bound list or no track
    // header. RowText passes it on as it is.
    const ModuleManager* modules = owner.Modules();
    if (!modules || !events || !events->Track())
        return nullptr;
    return modules->TryFindModule(events->Track()->module, true);
}

// Rows -------------------------------------------------------------------

void TEventList::SetTrack(int32_t newTrack)
{
    // An open cell edit refers to a row of the old track, so it has to end before rows is
    // replaced.
    if (editColumn >= 0)
        CancelCellEdit();
    track = newTrack;
    VDLFile& song = document.Song();
    // A negative or too large track leaves events null, which gives an empty list rather than an
    // error.
    events = track >= 0 && track < std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount) ? &song.Events(track)
                                                                                            : nullptr;
    anchorRow = endRow = -1;
    RebuildRows();
    // Forced, because topRow may already be 0 and the call would otherwise return early.
    ScrollToRow(0, true);
    // The last argument is false so that switching tracks leaves the edit cursor and the start
    // point of the song alone.
    SetCursor(0, EventColumn, true, false);
}

// Builds rows in list order with a separator in front of the first shown event of a measure.
// Events in measures 1, 1, 3 give -1, 0, 1, -3, 2: measure 2 has no events and so no separator.
void TEventList::RebuildRows()
{
    rows.clear();
    if (events) {
        AutoLock hold(events->Lock());
        const int32_t count = events->Count();
        const Event* last = count > 0 ? events->At(count - 1) : nullptr;
        // Room for one row per event plus one separator per measure up to the last one, so the
        // loop need not reallocate for a list in measure order.
        rows.reserve(static_cast<size_t>(count) + (last ? last->measure : 0) + 1);
        int32_t previousMeasure = 0;
        for (int32_t i = 0; i < count; ++i) {
            const Event* event = events->At(i);
            // Skipped before the measure test, so a measure whose events are all filtered out
            // leaves no separator behind.
            if (!event || !owner.FilterShows(*event))
                continue;
            // Starting from 0 means that leading events in measure 0 get no separator; its entry
            // would be -0, which reads as event 0.
            if (event->measure != previousMeasure) {
                rows.push_back(-static_cast<int32_t>(event->measure));
                previousMeasure = event->measure;
            }
            rows.push_back(i);
        }
    }
    UpdateScrollRange();
    update();
}

void TEventList::UpdateScrollRange()
{
    // Without the blocker, changing the range or value would call ScrollToRow from inside this
    // update.
    const QSignalBlocker block(verticalBar);
    // The range runs to the last row, not to the last full page, so the last row can be scrolled
    // to the top. It is set before the value because the bar clamps the value to its range.
    verticalBar->setRange(0, std::max(0, RowCount() - 1));
    verticalBar->setPageStep(std::max(1, visibleRows));
    verticalBar->setValue(topRow);
}

bool TEventList::IsEventRow(int32_t row) const { return row >= 0 && row < RowCount() && rows[size_t(row)] >= 0; }

Event* TEventList::EventAtRow(int32_t row) const
{
    if (!events || !IsEventRow(row))
        return nullptr;
    return events->Get(rows[static_cast<size_t>(row)]);
}

int32_t TEventList::CursorEventIndex() const { return IsEventRow(cursorRow) ? rows[size_t(cursorRow)] : -1; }

// Binary search for the row of an event. With rows -1, 0, 1, -3, 2 the keys are 0, 1, 3, 4, 5;
// index 2 looks for 5 and ends at row 4. An event hidden by the filter is not found and gives -1.
// This relies on rows staying in ascending event order.
int32_t TEventList::RowOfEvent(int32_t index) const
{
    // Rows are ordered by event index; a separator in front of event e sorts
    // as 2e, the event as 2e + 1.
    auto key = [this](size_t r) -> int64_t {
        const int32_t entry = rows[r];
        if (entry >= 0)
            return 2 * int64_t(entry) + 1;
        // A separator takes its key from the event behind it. RebuildRows does not end on a
        // separator, so the maximum is just a fallback that keeps the order.
        return r + 1 < rows.size() ? 2 * int64_t(rows[r + 1]) : INT64_MAX;
    };
    size_t low = 0;
    size_t high = rows.size();
    const int64_t wanted = 2 * int64_t(index) + 1;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (key(middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    return low < rows.size() && rows[low] == index ? static_cast<int32_t>(low) : -1;
}

// Moves the cursor to an event and keeps it four rows away from the edges. With 20 visible rows
// and topRow 0, row 30 is beyond 16, so the new top is 30 - 20 + 4 = 14. A negative column keeps
// the current one. A hidden event, or the row the cursor is on, changes nothing.
void TEventList::GoToEvent(int32_t index, int32_t column, bool forceTop)
{
    const int32_t row = RowOfEvent(index);
    if (row < 0 || row == cursorRow)
        return;
    if (row < topRow + 4 || row > topRow + visibleRows - 4) {
        const bool nearTop = row < topRow + 4;
        const int32_t top = forceTop || nearTop ? row - 4 : row - visibleRows + 4;
        ScrollToRow(std::max(0, top), false);
    }
    SetCursor(row, column < 0 ? cursorColumn : column, true, true);
}

// Places the cursor within the list and on a cell that exists for the event. With setPosition it
// also moves the edit cursor of the document.
void TEventList::SetCursor(int32_t row, int32_t column, bool redraw, bool setPosition)
{
    const int32_t count = RowCount();
    // The cursor does not rest on a separator; it goes to the event right behind it.
    if (row >= 0 && row < count && rows[size_t(row)] < 0)
        ++row;
    // An empty list yields row 0, so cursorRow can be 0 with no row there; users of it still have
    // to check the count.
    row = std::clamp(row, 0, std::max(0, count - 1));
    column = std::clamp(column, 0, ColumnCount - 1);
    const Event* event = EventAtRow(row);
    // Notes, CC and PC events may hold the cursor in the gate column; for other kinds it falls
    // back to the event column.
    if (column == GateColumn && event
        && !(IsNoteKind(event->kind) || event->kind == EVENT_CC || event->kind == EVENT_PC))
        column = EventColumn;
    cursorRow = row;
    cursorColumn = column;
    cursorMeasure = event ? event->measure : 0;
    if (redraw)
        update();
    if (setPosition && event) {
        const bool playing = document.IsPlaying();
        document.Edit().SetEditCursor(event->GetPosition(), playing);
        // The start point is left alone during playback.
        if (!playing)
            document.MoveStartPoint(event->GetPosition());
    }
}

void TEventList::ScrollToRow(int32_t top, bool forced)
{
    // The top may be any row, including the last, in step with the range set in UpdateScrollRange.
    top = std::clamp(top, 0, std::max(0, RowCount() - 1));
    if (top == topRow && !forced)
        return;
    topRow = top;
    {
        // The valueChanged handler of the bar calls this method, so the signal is blocked while
        // the bar is brought into line.
        const QSignalBlocker block(verticalBar);
        verticalBar->setValue(topRow);
    }
    update();
}

void TEventList::SelectRows(int32_t firstRow, int32_t lastRow)
{
    const int32_t count = RowCount();
    if (!events || count == 0)
        return;
    firstRow = std::clamp(firstRow, 0, count - 1);
    lastRow = std::clamp(lastRow, 0, count - 1);
    // Separators at the ends are swapped for events: the first end takes the row below, the last
    // end the row above, or row 1 when it is row 0. With rows -1, 0, 1, -3, 2, selecting rows 0 to
    // 3 gives events 0 to 1.
    int32_t first = rows[size_t(firstRow)];
    if (first < 0)
        first = firstRow + 1 < count ? rows[size_t(firstRow + 1)] : -1;
    int32_t last = rows[size_t(lastRow)];
    if (last < 0) {
        const int32_t other = lastRow == 0 ? lastRow + 1 : lastRow - 1;
        last = other >= 0 && other < count ? rows[size_t(other)] : -1;
    }
    if (first < 0 || last < 0)
        return;
    // The range is in event indexes, so events hidden by the filter lie inside it too;
    // mouseReleaseEvent therefore calls ApplyFilterToMask right afterwards.
    document.Edit().SelectIndexRange(track, first, last);
}

void TEventList::ApplyFilterToMask()
{
    if (events)
        owner.FilterMask(document.Edit().Mask(), *events);
}

void TEventList::Notify(int code, int a, int b)
{
    GuiGuard::Run([&] {
        switch (code) {
        case Notification::ModulesReloaded:
            update();
            return;
        case Notification::Song:
        case Notification::ConductorList:
        case Notification::TrackHeader:
        case Notification::TrackEvents: {
            // For track events, a is the track and b the index of the changed event; a negative b
            // means that the list as a whole changed.
            if (code == Notification::TrackEvents && a != track)
                return;
            // A negative a passes this test for any track.
            if (code == Notification::TrackHeader && a != track && a >= 0)
                return;
            if (code == Notification::Song) {
                // The song may have fewer tracks now: bind again (the list pointer stays valid).
                VDLFile& song = document.Song();
                if (track >= std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount))
                    events = nullptr;
                else if (track >= 0)
                    events = &song.Events(track);
            }
            // These cases can change which rows exist. A single changed event keeps the rows as
            // they are and is just repainted.
            const bool rebuild = code == Notification::Song || code == Notification::ConductorList
                || (code == Notification::TrackEvents && b < 0);
            if (rebuild) {
                if (editColumn >= 0)
                    CancelCellEdit();
                RebuildRows();
            }
            const int32_t count = RowCount();
            // From here the stored rows are brought back into the new count: a list that shrank
            // from 50 rows to 10 moves a cursor at 40 to row 9. With no rows it becomes 0.
            if (cursorRow >= count)
                cursorRow = std::max(0, count - 1);
            if (cursorRow < count && rows[size_t(cursorRow)] < 0)
                cursorRow = std::min(cursorRow + 1, count - 1);
            // A drag range that no longer fits is dropped, not shortened.
            if (anchorRow >= count || endRow >= count)
                anchorRow = endRow = -1;
            if (topRow >= count)
                topRow = std::max(0, count - 1);
            if (code == Notification::TrackEvents && b >= 0)
                RepaintRow(RowOfEvent(b));
            else
                update();
            // Comes after topRow was corrected, because it copies topRow into the bar.
            UpdateScrollRange();
            return;
        }
        case Notification::Selection: {
            if (a != track && a >= 0)
                return;
            const EditSelection& selection = document.Edit().Selection();
            // anchorRow and endRow highlight a range before it becomes a real selection; they are
            // cleared when the selection is gone or belongs to another track.
            if (!selection.active || (selection.track >= 0 && selection.track != track))
                anchorRow = endRow = -1;
            update();
            return;
        }
        default:
            return;
        }
    });
}

// Undo brackets ------------------------------------------------------------

void TEventList::PrepareListUndo()
{
    // Stores a copy of the whole list, so it must run before the first change.
    if (events)
        document.History().ReadyUndo("EVENTLIST", events->Clone(), track, 0);
}

void TEventList::PrepareInsertUndo(int32_t first, int32_t last)
{
    // Records an index range instead of a full copy; a negative last stands for the single event
    // first.
    if (events)
        document.History().ReadyUndo(
            "EVENTDELETE", std::make_unique<UndoEventDelete>(first, last < 0 ? first : last), track, -1);
}

// Closes an edit. Pass the index of the one changed event, or -1 if events may have been added,
// removed or moved, since Notify rebuilds rows for a negative index.
void TEventList::FinishListEdit(int32_t index)
{
    if (index >= 0 && events) {
        // A changed CC or PC event is sent out at once, so the edit takes effect without playing
        // the track.
        if (const Event* event = events->Get(index); event && (event->kind == EVENT_CC || event->kind == EVENT_PC))
            owner.SendEventNow(track, *event);
    }
    Broadcast(Notification::TrackEvents, track, index);
    document.History().AddUndoBuffer();
    repaint();
}

// Painting ---------------------------------------------------------------

EventRowText TEventList::RowText(int32_t row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const int32_t entry = rows[size_t(row)];
    if (entry < 0)
        return EventRowText::Separator(-entry);
    // The methods here call At with the list lock held and Get without it; keep to that when
    // adding code.
    AutoLock hold(events->Lock());
    const Event* event = events->At(entry);
    if (!event)
        return {};
    // The neighbour in the list, even if the filter hides it. The last event has none and passes
    // its own time, a distance of 0.
    const Event* next = events->At(entry + 1);
    const VDLTrack* header = events->Track();
    DrumSet drumSet;
    const DrumSet* drums = nullptr;
    // Rhythm and SFX tracks add the drum set from the track header; for other modes drums stays
    // null.
    if (header && (header->mode == TRACK_RHYTHM || header->mode == TRACK_SFX)) {
        drumSet = {header->drumBankLsb, header->drumBankMsb, header->drumProgram};
        drums = &drumSet;
    }
    return EventRowText::Of(*event, next ? next->time : event->time, Module(), document.Song().conductor, drums);
}

QString TEventList::ShownName(const EventRowText& text)
{
    const MessageText& fixed = text.nameText;
    // Names without a message pattern are plain CP932 text. The others are translated by their
    // pattern first and filled in afterwards, so the lookup does not depend on the arguments.
    if (fixed.Source().empty())
        return Decode(text.name);
    std::vector<std::string> parts;
    parts.reserve(fixed.Arguments().size());
    for (const std::string& part : fixed.Arguments())
        parts.push_back(TextCodec::Cp932ToUtf8(part));
    const std::string pattern = QCoreApplication::translate("EventRowText", fixed.Source().c_str()).toStdString();
    return QString::fromStdString(MessageText::Fill(pattern, parts));
}

QString TEventList::NameText(int32_t row) const { return ShownName(RowText(row)); }

bool TEventList::RowSelected(int32_t row, const Event* event) const
{
    // Shows the range of a running drag just as mouseReleaseEvent will select it. Dragging down
    // leaves out the end row: anchor 3 and end 6 mark rows 3 to 5. Dragging up includes both ends:
    // anchor 6 and end 3 mark rows 3 to 6.
    if (anchorRow >= 0 && endRow >= 0) {
        if (endRow > anchorRow && row >= anchorRow && row < endRow)
            return true;
        if (endRow < anchorRow && row >= endRow && row <= anchorRow)
            return true;
    }
    const EditSelection& selection = document.Edit().Selection();
    // A non-null event also proves that row is a valid index into rows.
    return event && selection.IsActiveOnTrack(track) && IsSelected(&selection.mask, rows[size_t(row)]);
}

// alternate and previousTime carry over from row to row, so rows must be painted from top to
// bottom. The ink changes when the time changes, which gives events at the same time the same
// colour.
void TEventList::PaintRow(QPainter& painter, int32_t row, int y, bool& alternate, uint32_t& previousTime)
{
    const Event* event = EventAtRow(row);
    if (event) {
        if (event->time != previousTime)
            alternate = !alternate;
        previousTime = event->time;
    }
    const EventRowText text = RowText(row);
    const bool highlighted = RowSelected(row, event);
    const QColor background = highlighted ? Qt::black : Qt::white;
    const QColor rowInk = highlighted ? Qt::white : (alternate ? DarkGreen : QColor(Qt::black));
    const QColor nameInk = highlighted ? Qt::white : (text.rowColour ? rowInk : FromColorRef(text.colour));
    const int h = rowHeight;
    const int w = characterWidth;
    // The row is filled once; the cells are then drawn in three runs: position
    // and step, the name (cut where the gate or value cell starts), and the
    // gate and value.
    painter.fillRect(QRect(0, y, std::max(width(), 49 * w), h), background);
    // One blank, 9 characters, one blank and 4 characters make 15, which stays inside the 16
    // columns before the name.
    const QString left = QStringLiteral(" %1 %2").arg(Decode(text.position).left(9), 9).arg(Decode(text.step), 4);
    Text(painter, 0, 16 * w, y, h, left, rowInk);
    const QString name = ShownName(text);
    // The name may run on into cells that are empty: to column 49 without gate and value, to 37
    // with a value alone, and to 31 when there is a gate.
    if (text.gate.empty() && text.value.empty()) {
        Text(painter, 16 * w, 49 * w, y, h, name, nameInk);
    } else if (text.gate.empty()) {
        Text(painter, 16 * w, 37 * w, y, h, name, nameInk);
        Text(painter, 37 * w, 49 * w, y, h, Decode(text.value).left(11).rightJustified(11), nameInk);
    } else {
        Text(painter, 16 * w, 31 * w, y, h, name, nameInk);
        // Padding to 6 and 11 characters puts both cells into one string that starts at column 31
        // and ends in column 47; an empty value becomes blanks.
        const QString numbers
            = Decode(text.gate).left(6).rightJustified(6) + Decode(text.value).left(11).rightJustified(11);
        Text(painter, 31 * w, 49 * w, y, h, numbers, nameInk);
    }
}

void TEventList::paintEvent(QPaintEvent*)
{
    GuiGuard::Run([&] {
        QPainter painter(this);
        painter.setFont(font);
        const int clientWidth = width() - (verticalBar->isVisible() ? verticalBar->width() : 0);
        painter.setClipRect(0, 0, clientWidth, height());
        // Light grey shows only in the header row: the rows and the white below cover the rest.
        painter.fillRect(QRect(0, 0, width(), rowHeight), QColor(192, 192, 192));
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, clientWidth, rowHeight), Qt::AlignLeft | Qt::AlignTop, HeaderLine());
        painter.drawLine(0, rowHeight - 1, clientWidth, rowHeight - 1);
        bool alternate = true; // dark green before the first painted row
        uint32_t previousTime = 0;
        const int32_t count = RowCount();
        // One row more than visibleRows, to cover the partly visible row at the bottom edge.
        const int32_t last = std::min(count - 1, topRow + visibleRows);
        int y = rowHeight;
        for (int32_t row = topRow; row <= last; ++row, y += rowHeight)
            PaintRow(painter, row, y, alternate, previousTime);
        // Qt does not clear the background of an opaque widget, so the space below the last row
        // has to be filled here.
        if (y < height())
            painter.fillRect(QRect(0, y, clientWidth, height() - y), Qt::white);
        // The edit cell covers the row text, and the cursor comes last because it inverts the
        // pixels already there.
        PaintEditCell(painter);
        PaintCursor(painter);
    });
}

void TEventList::PaintEditCell(QPainter& painter)
{
    if (editColumn < 0 || editRow < topRow || editRow > topRow + visibleRows)
        return;
    const ColumnInfo& column = Columns[editColumn];
    // The added 1 skips the header row, which takes the first rowHeight pixels.
    const int y = (editRow - topRow + 1) * rowHeight;
    const QRect cell(column.start * characterWidth, y, (column.limit) * characterWidth, rowHeight);
    painter.fillRect(cell, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(cell.adjusted(0, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, editText.leftJustified(editLimit));
    // The text caret after the typed text.
    const int caretX = cell.left() + static_cast<int>(editText.size()) * characterWidth;
    painter.fillRect(QRect(caretX, y + 1, 1, rowHeight - 2), Qt::black);
}

void TEventList::PaintCursor(QPainter& painter)
{
    if (cursorRow < topRow || cursorRow > topRow + visibleRows || RowCount() == 0)
        return;
    const int y = (cursorRow - topRow + 1) * rowHeight;
    // XOR with white inverts the pixels, so the cursor shows on white rows as well as on black
    // selected ones.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The dotted cell frame needs the focus; the line under the row is drawn either way.
    if (hasFocus()) {
        const ColumnInfo& column = Columns[cursorColumn];
        QPen dotted(Qt::white);
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            column.start * characterWidth, y, (column.end - column.start + 1) * characterWidth, rowHeight - 1);
    }
    painter.fillRect(QRect(0, y + rowHeight - 1, 49 * characterWidth, 1), Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TEventList::RepaintRow(int32_t row)
{
    // Rows outside the view need no paint. A negative row means that RowOfEvent found no row, and
    // then the whole view is repainted.
    if (row < topRow || row > topRow + visibleRows) {
        if (row < 0)
            update();
        return;
    }
    // An edit in place keeps the event's time, so no other row changes colour.
    update(QRect(0, (row - topRow + 1) * rowHeight, width(), rowHeight));
}

void TEventList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    verticalBar->setGeometry(width() - bar, 0, bar, height());
    // One row goes to the header: a height of 410 with rows of 16 gives 25 - 1 = 24. The minimum
    // of 1 keeps paging and dragging working in a tiny window.
    visibleRows = std::max(1, height() / rowHeight - 1);
    UpdateScrollRange();
}

// Pointer ----------------------------------------------------------------

int TEventList::ColumnAt(int x) const
{
    // With a character width of 8, Step answers to x from 88 to 112. An x between two columns
    // gives -1, and the callers then leave the cursor column as it is.
    for (int i = 0; i < ColumnCount; ++i)
        if (x >= Columns[i].start * characterWidth && x <= Columns[i].end * characterWidth)
            return i;
    return -1;
}

// Counts from topRow. Division rounds towards zero, so a y inside the header also gives 0; callers
// must test y against rowHeight first. With rows of 16, y 40 gives 1.
int32_t TEventList::PointerRow(int y) const { return (y - rowHeight) / rowHeight; }

void TEventList::DropEditSelection()
{
    if (document.Edit().Selection().IsActiveFor(track)) {
        document.Edit().ClearSelection();
        Broadcast(Notification::Selection, -1, 0);
    }
}

void TEventList::SetEditCursorAt(int32_t row)
{
    if (row < 0 || row >= RowCount())
        return;
    const int32_t entry = rows[size_t(row)];
    // A separator stands for the start of its measure: entry -3 gives measure 3, tick 0. For an
    // event row this value is replaced below.
    Position position(static_cast<uint16_t>(-entry), 0);
    if (entry >= 0) {
        const Event* event = events ? events->Get(entry) : nullptr;
        if (!event)
            return;
        position = event->GetPosition();
    }
    const bool playing = document.IsPlaying();
    document.Edit().SetEditCursor(position, playing);
    if (!playing)
        document.MoveStartPoint(position);
}

void TEventList::mousePressEvent(QMouseEvent* event)
{
    GuiGuard::Run([&] {
        const QPoint at = event->position().toPoint();
        // The cursor moves if the press hits a cell of an existing row; the menu opens in either
        // case.
        if (event->button() == Qt::RightButton) {
            const int32_t r = PointerRow(at.y());
            if (at.y() >= rowHeight && r >= 0 && r < visibleRows && topRow + r < RowCount()) {
                const int column = ColumnAt(at.x());
                if (column >= 0)
                    SetCursor(topRow + r, column, true, true);
            }
            owner.ListContextMenu(event->globalPosition().toPoint());
            return;
        }
        if (event->button() != Qt::LeftButton)
            return;
        // Commits the open cell before the press can move the cursor or change the selection.
        if (editColumn >= 0)
            ApplyCellEdit();
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        const int32_t r = PointerRow(at.y());
        if (at.y() < rowHeight || r < 0 || r >= visibleRows || RowCount() == 0)
            return;
        // A press below the last row points at the last row.
        const int32_t row = std::min(topRow + r, RowCount() - 1);
        dragging = true;
        lastPointer = at;
        bool repaintAll = false;
        if (event->modifiers() & Qt::ShiftModifier) {
            // Shift extends from the old cursor row, so it must be read before SetCursor moves the
            // cursor below.
            anchorRow = cursorRow;
            endRow = row;
            repaintAll = true;
        } else {
            if (document.Edit().Selection().IsActiveFor(track)) {
                document.Edit().ClearSelection();
                Broadcast(Notification::Selection, -1, 0);
                repaintAll = true;
            }
            // Equal anchor and end mark a click without a drag; mouseReleaseEvent tells the two
            // apart by this.
            anchorRow = endRow = row;
        }
        if (repaintAll)
            update();
        const int column = ColumnAt(at.x());
        if (column >= 0)
            SetCursor(row, column, true, true);
    });
}

void TEventList::DragTo(const QPoint& at)
{
    int32_t r = PointerRow(at.y());
    if (at.y() < rowHeight) {
        // While the timer runs, further mouse moves do not scroll, so the speed does not depend on
        // how often they arrive. When it fires, OnRepeat comes back here with the last pointer
        // position, and scrolling goes on even if the mouse rests.
        if (!repeatTimer.isActive()) {
            ScrollToRow(topRow - 1, false);
            repeatTimer.start();
        }
        r = 0;
    } else if (r >= visibleRows) {
        if (!repeatTimer.isActive()) {
            ScrollToRow(topRow + 1, false);
            repeatTimer.start();
        }
        // Outside the view the range ends at the last full row, and each scroll step then pushes
        // it on.
        r = visibleRows - 1;
    }
    const int32_t row = std::clamp(topRow + r, 0, std::max(0, RowCount() - 1));
    if (anchorRow < 0)
        anchorRow = cursorRow;
    endRow = row;
    update();
    const int column = ColumnAt(at.x());
    SetCursor(row, column >= 0 ? column : cursorColumn, true, true);
}

void TEventList::OnRepeat()
{
    if (dragging)
        DragTo(lastPointer);
}

void TEventList::mouseMoveEvent(QMouseEvent* event)
{
    GuiGuard::Run([&] {
        if (!dragging)
            return;
        lastPointer = event->position().toPoint();
        DragTo(lastPointer);
    });
}

void TEventList::mouseReleaseEvent(QMouseEvent* event)
{
    GuiGuard::Run([&] {
        if (!dragging || event->button() != Qt::LeftButton)
            return;
        dragging = false;
        repeatTimer.stop();
        // A plain click drops the selection and sets the edit cursor; no range is selected.
        if (anchorRow == endRow) {
            const int32_t row = cursorRow;
            anchorRow = endRow = -1;
            SetEditCursorAt(row);
            DropEditSelection();
            update();
            return;
        }
        if (anchorRow >= 0 && endRow >= 0) {
            // The end row is left out when dragging down and included when dragging up, which must
            // match RowSelected.
            if (endRow < anchorRow)
                SelectRows(endRow, anchorRow);
            else
                SelectRows(anchorRow, endRow - 1);
            ApplyFilterToMask();
        }
        anchorRow = endRow = -1;
        // Sent after the range and the filter have both been applied, so listeners see the final
        // mask.
        Broadcast(Notification::Selection, -1, 0);
        update();
    });
}

void TEventList::mouseDoubleClickEvent(QMouseEvent* event)
{
    GuiGuard::Run([&] {
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint at = event->position().toPoint();
        const int32_t r = PointerRow(at.y());
        if (at.y() < rowHeight || r < 0 || r >= visibleRows || !IsEventRow(topRow + r))
            return;
        // With dragging off, the release that ends the double click returns at once and cannot be
        // taken for a plain click.
        dragging = false;
        anchorRow = endRow = -1;
        SetCursor(topRow + r, cursorColumn, true, false);
        EditCursorEvent();
    });
}

void TEventList::wheelEvent(QWheelEvent* event)
{
    GuiGuard::Run([&] {
        // Qt reports 120 per wheel notch, and a notch moves three rows: 240 scrolls up by 6.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            ScrollToRow(topRow - 3 * steps, false);
        event->accept();
    });
}

void TEventList::focusInEvent(QFocusEvent* event)
{
    focused = true;
    QWidget::focusInEvent(event);
    update();
}

void TEventList::focusOutEvent(QFocusEvent* event)
{
    focused = false;
    QWidget::focusOutEvent(event);
    // A context menu or a dialog of this view takes the focus for a moment.
    if (editColumn >= 0 && event->reason() != Qt::PopupFocusReason)
        GuiGuard::Run([&] { ApplyCellEdit(); });
    // The frame around the cursor cell depends on the focus, so it has to be redrawn.
    update();
}

void TEventList::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the view open; it is minimised instead.
    event->ignore();
    showMinimized();
}

bool TEventList::event(QEvent* event)
{
    // Tab and Shift+Tab are keys of this view, not focus moves.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event would use these keys to move the focus, so they are passed on before it
        // is called.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TEventList::keyPressEvent(QKeyEvent* event)
{
    GuiGuard::Run([&] { HandleKey(event); });
}

void TEventList::EditCursorEvent()
{
    const int32_t index = CursorEventIndex();
    if (index < 0 || !events)
        return;
    const Event* event = events->Get(index);
    if (!event)
        return;
    // Taken before the dialog opens, because the edit can change the kind; the new kind is tested
    // again afterwards.
    const bool noteOrRest = IsNoteKind(event->kind) || event->kind == EVENT_REST;
    // Kept to find the event by identity later, since its index may have changed by then.
    const Event* opened = event;
    // The dialog works on the list itself, so the copy for undo has to be taken first.
    PrepareListUndo();
    EditEventContext context;
    context.modules = owner.Modules();
    context.out = owner.Output();
    const PluginManager* plugins = owner.Plugins();
    // Returns 1 after an accepted edit, 2 after a cancelled or failed one, and 0 if there is no
    // event or no editor for its kind.
    context.otherEditor = [plugins](QWidget* parent, EventList& list, int32_t at) {
        Event* edited = list.Get(at);
        if (!edited)
            return 0;
        if (edited->kind == EVENT_WRD_PAGE) {
            TLyricPageDialog dialog(parent, edited->Data());
            if (dialog.exec() != QDialog::Accepted)
                return 2;
            AutoLock hold(list.Lock());
            // The dialog ran its own event loop and the list may have changed meanwhile, so the
            // block is written only if the same event is still at this index.
            if (Event* again = list.At(at) == edited ? edited : nullptr)
                again->SetData(dialog.Block());
            return 1;
        }
        if (edited->kind == EVENT_PLUGIN && plugins)
            return plugins->EditPluginEvent(parent, *edited) == 0 ? 1 : 2;
        return 0;
    };
    const int result = EditEvent(*events, index, this, context);
    if (result != 1 && result != 6)
        return;
    // -1 because the edit may have moved the event, so the rows have to be rebuilt.
    FinishListEdit(-1);
    if (result == 1 && noteOrRest) {
        // The dialog may have moved the event: find it again.
        const int32_t at = events->IndexOf(opened);
        const Event* edited = events->Get(at);
        if (edited && (IsNoteKind(edited->kind) || edited->kind == EVENT_REST)) {
            // Changes a copy and stores it back, so the other remembered settings survive.
            NoteEntryMemory memory = owner.NoteEntry();
            memory.velocity = edited->value;
            memory.gate = edited->gate;
            // The step is the distance to the next event: times 480 and 600 give 120. For the last
            // event the remembered step stays as it was.
            if (const Event* next = events->Get(at + 1))
                memory.step = static_cast<int32_t>(next->time - edited->time);
            owner.SetNoteEntry(memory);
        }
    }
}
