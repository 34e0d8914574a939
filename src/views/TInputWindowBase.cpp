/*
 * Draws a scrolling time-line pane with measure and beat lines, events and a selection overlay,
 * and turns mouse gestures on it into selections and edits. Time and pixels are converted both
 * ways through leftEdgeTime, zoom and the song's conductor, and painting and hit testing share
 * these conversions. A press, its moves and the release pass through PointerPress, PointerMove and
 * PointerRelease, which keep a range or call the draw hooks that derived panes fill in. Edits made
 * here are wrapped in PrepareEdit and CommitEdit. The dirty flag marks the picture stale; the
 * overlay is laid over it at each paint.
 */
#include "views/TInputWindowBase.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "base/AutoLock.h"
#include "app/GuiGuard.h"
#include "model/EditState.h"
#include "model/ListOperations.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "views/PaneOwner.h"
#include "views/TGadgetWindowToP.h"
#include "views/TLocationHeader.h"
#include "views/ViewDocument.h"

namespace {
const QColor LightGrey(192, 192, 192);
const QColor Navy(0, 0, 128);
const QColor DarkGreen(0, 128, 0);

// Inverts a rectangle of the target: drawing it twice leaves the picture as it was.
void InvertRect(QPainter& painter, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    // White inverts only because PaintSelection has set the XOR raster operation; with the normal
    // composition mode this would paint a white block.
    painter.fillRect(rect, Qt::white);
}

// The outline of rect, `pen` pixels wide, as four bands that never overlap
// (an overlap would be inverted twice and show the picture).
void InvertFrame(QPainter& painter, const QRect& rect, int pen)
{
    // Too small for a hollow middle: with a pen of 3, a rectangle up to 6 pixels wide or high is
    // inverted whole, since its opposite bands would touch or overlap.
    if (rect.width() <= 2 * pen || rect.height() <= 2 * pen) {
        InvertRect(painter, rect);
        return;
    }
    InvertRect(painter, QRect(rect.left(), rect.top(), rect.width(), pen));
    InvertRect(painter, QRect(rect.left(), rect.bottom() - pen + 1, rect.width(), pen));
    InvertRect(painter, QRect(rect.left(), rect.top() + pen, pen, rect.height() - 2 * pen));
    InvertRect(painter, QRect(rect.right() - pen + 1, rect.top() + pen, pen, rect.height() - 2 * pen));
}
} // namespace

TInputWindowBase::TInputWindowBase(ViewDocument& document, PaneOwner* owner, QWidget* parent, bool withCornerBar)
    : QWidget(parent), document(document), owner(owner)
{
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not clear the background for an opaque widget, so paintEvent has to cover each
    // exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button are needed too: they drive the status line and the resize cursor over
    // the selection's edge.
    setMouseTracking(true);
    autoScrollTimer = new QTimer(this);
    // One shot per scroll step: PointerMove starts the timer again only when it really scrolled,
    // so the repeat ends by itself at a limit.
    autoScrollTimer->setSingleShot(true);
    autoScrollTimer->setInterval(250);
    // Repeats the pointer move with the pointer where it last was, so scrolling
    // goes on while the pointer rests outside with the button down.
    connect(autoScrollTimer, &QTimer::timeout, this, [this] {
        GuiGuard::Run([this] {
            autoScrollTimer->stop();
            // Has to be cleared before the repeated move, because PointerMove returns at once
            // while it is set and the pointer is outside.
            autoScrolling = false;
            PointerMove(lastPointer, lastButtons);
        });
    });
    if (withCornerBar) {
        verticalBar = new QScrollBar(Qt::Vertical, this);
        verticalBar->setSingleStep(lineStep);
        // Qt emits actionTriggered before the value changes, so the flag set here tells the
        // valueChanged handler below whether an arrow step caused the change. It is taken back
        // there, so that a later change from another source does not count as a line scroll.
        connect(verticalBar, &QScrollBar::actionTriggered, this, [this](int action) {
            lineAction
                = action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderSingleStepSub;
        });
        connect(verticalBar, &QScrollBar::valueChanged, this, [this](int value) {
            const bool line = lineAction;
            lineAction = false;
            SetVerticalPosition(value, line);
        });
        cornerBar = new TGadgetWindowToP(this);
        cornerBar->setGeometry(0, 0, CornerBarWidth, CornerBarHeight);
    }
    Attach();
    // Comes after the scroll bar and the corner bar are created, because it places both.
    Relayout();
}

TInputWindowBase::~TInputWindowBase() { Detach(); }

int32_t TInputWindowBase::ClientWidth() const
{
    const int bar = verticalBar ? verticalBar->sizeHint().width() : 0;
    return std::max(0, width() - bar);
}

int32_t TInputWindowBase::ClientHeight() const { return height(); }

// Rounds up, so a partly visible row counts: a content height of 100 with rows of 15 gives 7.
int32_t TInputWindowBase::PageRows() const { return rowHeight > 0 ? (contentHeight + rowHeight - 1) / rowHeight : 0; }

const TimeSignatureList* TInputWindowBase::Conductor() const { return &document.Song().conductor; }

int32_t TInputWindowBase::Resolution() const { return document.Song().Resolution(); }

// x = (time - leftEdgeTime) * zoom / resolution, truncating.
int32_t TInputWindowBase::TimeToX(int64_t time) const
{
    const int32_t resolution = Resolution();
    if (resolution <= 0)
        return 0;
    const int64_t x = (time - leftEdgeTime) * zoom / resolution;
    // Held to half the int32 range, so that callers can add margins and offsets to a far away x
    // without overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2));
}

int32_t TInputWindowBase::PositionToX(const Position& position) const
{
    return TimeToX(Conductor()->PositionToTicks(position));
}

// Whole measures are walked from leftEdge's measure while x covers them; a
// measure narrower than one pixel would never use x up, so the walk ends there
// and the rest is converted directly.
int64_t TInputWindowBase::XToTime(int32_t x) const
{
    // With no usable scale the answer is the left edge itself, which also avoids dividing by zero
    // below.
    const int32_t resolution = Resolution();
    if (resolution <= 0 || zoom <= 0)
        return std::max<int64_t>(0, leftEdgeTime);
    const TimeSignatureList& conductor = *Conductor();
    int64_t rest = x;
    int64_t running = 0;
    for (uint32_t measure = leftEdge.measure; measure <= TimeSignatureList::LastMeasure; ++measure) {
        const int64_t length = conductor.MeasureLength(measure);
        const int64_t width = length * zoom / resolution;
        if (width <= 0 || rest < width)
            break;
        rest -= width;
        running += length;
    }
    // With a resolution of 480, zoom 24 and measures of 1920 ticks, a measure is 96 pixels wide: x
    // = 100 uses up one measure and leaves 4 pixels, giving 1920 + 80 = 2000 ticks after the left
    // edge. A negative x leaves the walk at once and is converted directly; the result does not go
    // below time 0.
    return std::max<int64_t>(0, leftEdgeTime + running + rest * resolution / zoom);
}

Position TInputWindowBase::XToPosition(int32_t x) const { return Conductor()->TicksToPosition(XToTime(x)); }

int32_t TInputWindowBase::PointerRow(int32_t y) const
{
    if (rowHeight <= 0)
        return 0;
    const int32_t row = verticalPosition + (y - headerOffset) / rowHeight;
    return std::min(row, rowCount - 1);
}

// Rounds to the nearest multiple of step counted from the start of the measure, halves going up:
// with a step of 120, tick 59 becomes 0 and tick 60 becomes 120. A result at or past the measure's
// end becomes the start of the next measure, or the last tick when there is no next one. A step of
// 0 or less turns snapping off, which is what PlacementStep returns for a pane without an owner.
Position TInputWindowBase::SnapToGrid(const TimeSignatureList& conductor, const Position& position, int32_t step)
{
    if (step <= 0)
        return position;
    // Going through ticks and back first brings a tick beyond its measure's length into the
    // measure it really falls in.
    const Position normal = conductor.TicksToPosition(std::max<int64_t>(0, conductor.PositionToTicks(position)));
    const int64_t length = conductor.MeasureLength(normal.measure);
    const int64_t snapped = (2 * static_cast<int64_t>(normal.tick) + step) / (2 * static_cast<int64_t>(step)) * step;
    if (snapped >= length) {
        if (normal.measure >= TimeSignatureList::LastMeasure)
            return Position(normal.measure, static_cast<int32_t>(length - 1));
        return Position(static_cast<uint16_t>(normal.measure + 1), 0);
    }
    return Position(normal.measure, static_cast<int32_t>(snapped));
}

void TInputWindowBase::CreateHeader(bool twoRows)
{
    if (header)
        return;
    AttachHeader(new TLocationHeader(document, twoRows, this));
}

void TInputWindowBase::AttachHeader(TLocationHeader* ruler)
{
    header = ruler;
    if (!ruler)
        return;
    if (ruler->parentWidget() != this)
        ruler->setParent(this);
    // The ruler takes over this pane's state before it is bound to the track and before Relayout
    // gives it its place.
    ruler->AdoptFrom(*this);
    ruler->SetTrack(track);
    hasHeader = true;
    // The header is laid out one pixel short of this offset, which leaves a free pixel row for the
    // separating line PaintPicture draws.
    headerOffset = ruler->height() + 2;
    if (cornerBar)
        cornerBar->raise();
    Relayout();
}

// Fits the scroll bar to the present row count and height. The bar clamps the value to its new
// range, and reading it back brings verticalPosition into range as well. Signals are blocked so
// that this does not come back in through SetVerticalPosition; the caller has to repaint.
void TInputWindowBase::UpdateVerticalRange()
{
    if (!verticalBar)
        return;
    const QSignalBlocker block(verticalBar);
    verticalBar->setRange(0, std::max(0, rowCount - PageRows()));
    verticalBar->setPageStep(std::max(1, PageRows()));
    verticalBar->setValue(verticalPosition);
    verticalPosition = verticalBar->value();
}

// Window position of content point (0, 0), the left edge at the top of row 0. Painting and the
// overlay rectangles use content coordinates, so vertical scrolling only moves this origin.
QPoint TInputWindowBase::ContentOrigin() const
{
    return QPoint(marginWidth, headerOffset - verticalPosition * rowHeight);
}

// The conductor is read once per paint as stretches of equal measures, so the
// walk costs one step per beat however many entries the song has.
void TInputWindowBase::PaintGrid(QPainter& painter)
{
    const int32_t resolution = Resolution();
    if (resolution <= 0 || zoom <= 0)
        return;
    const TimeSignatureList& conductor = *Conductor();
    const std::vector<TimeSignatureList::Segment> segments = conductor.Segments();
    // Rebuilt with each grid because the conductor may have changed; EntryStartingAt searches this
    // table while the lines are drawn.
    entryStarts.clear();
    for (int32_t i = 0; i < conductor.Count(); ++i)
        entryStarts.emplace_back(conductor[i].measure, i);
    // By measure; for equal measures the lowest index, as the conductor's lookup answers.
    std::stable_sort(
        entryStarts.begin(), entryStarts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    painter.save();
    painter.setClipRect(QRect(0, verticalPosition * rowHeight, contentWidth, contentHeight), Qt::IntersectClip);
    const int64_t end = leftEdgeTime + static_cast<int64_t>(resolution) * contentWidth / zoom;
    const Position at = conductor.TicksToPosition(leftEdgeTime);
    uint32_t measure = at.measure;
    size_t segment = 0;
    // Moves on to the segment that holds the current measure. It only steps forward, which is
    // enough because the walk never goes back to an earlier measure.
    auto settle = [&] {
        while (segment + 1 < segments.size() && segments[segment + 1].firstMeasure <= measure)
            ++segment;
    };
    auto beatOf = [&]() -> int64_t {
        const int32_t entry = segments[segment].entry;
        const TimeSignature& signature = entry >= 0 ? conductor[entry] : conductor.Find(measure);
        return signature.BeatLength(static_cast<uint32_t>(resolution));
    };
    settle();
    int64_t measureStart = leftEdgeTime - at.tick;
    int64_t length = segments[segment].length;
    int64_t beat = beatOf();
    // First beat at or after the left edge: at tick 500 with beats of 480 this gives 960, while a
    // left edge exactly on a beat keeps that beat.
    int64_t tick = (at.tick + beat - 1) / beat * beat;
    for (;;) {
        // A beat that would fall on or past the measure's end becomes tick 0 of the next measure,
        // whose length and beat may differ. Measures therefore start with a line of their own even
        // when the last beat was cut short.
        if (tick >= length) {
            if (measure >= TimeSignatureList::LastMeasure)
                break;
            measureStart += length;
            ++measure;
            tick = 0;
            settle();
            length = segments[segment].length;
            beat = beatOf();
        }
        const int64_t time = measureStart + tick;
        if (time > end)
            break;
        const int32_t x = TimeToX(time);
        if (x > exposedRight)
            break;
        // Lines far left of the exposed strip cannot reach it (a ruler's text runs right of its line).
        if (x >= exposedLeft - ExposedSlack)
            PaintGridLine(painter, Position(static_cast<uint16_t>(measure), static_cast<int32_t>(tick)), x);
        tick += beat;
    }
    painter.restore();
}

// Index of the conductor entry that starts exactly at this measure, or -1. The binary search needs
// the sorted table PaintGrid builds, so the answer is only as fresh as the last grid. Of several
// entries at one measure the lowest index is found.
int32_t TInputWindowBase::EntryStartingAt(uint32_t measure) const
{
    auto it = std::lower_bound(entryStarts.begin(), entryStarts.end(), measure,
        [](const std::pair<uint32_t, int32_t>& entry, uint32_t m) { return entry.first < m; });
    return it != entryStarts.end() && it->first == measure ? it->second : -1;
}

// Thins the lines as the scale shrinks, zoom being the pixels for one Resolution() of ticks: up to
// 12 the beat lines go, and up to 2 only measures divisible by 4 keep theirs.
void TInputWindowBase::PaintGridLine(QPainter& painter, const Position& position, int32_t x)
{
    if (position.tick == 0) {
        if (zoom <= 2 && position.measure % 4 != 0)
            return;
        painter.setPen(Navy);
    } else {
        if (zoom <= 12)
            return;
        painter.setPen(DarkGreen);
    }
    painter.drawLine(x, 0, x, rowHeight * rowCount);
}

// Rectangle of the cursor or range in content coordinates, in spite of the name;
// InvalidateContentRect and the translated painter turn it into window pixels. Both corners are
// inclusive, so a cursor with equal ends is one pixel wide and covers all rows. Rows 2 to 4 at a
// height of 10 give y from 20 to 49. Ends and rows may come reversed from a drag and are put in
// order here, without touching the fields.
QRect TInputWindowBase::OverlayClientRect() const
{
    int32_t left = PositionToX(shownStart);
    int32_t right = PositionToX(shownEnd);
    if (right < left)
        std::swap(left, right);
    int32_t first = allRowsOverlay || left == right ? 0 : std::min(firstRow, lastRow);
    int32_t last = allRowsOverlay || left == right ? rowCount - 1 : std::max(firstRow, lastRow);
    return QRect(QPoint(left, rowHeight * first), QPoint(right, rowHeight * (last + 1) - 1));
}

void TInputWindowBase::PaintSelection(QPainter& painter)
{
    const int32_t left = PositionToX(shownStart);
    const int32_t right = PositionToX(shownEnd);
    if (left == right && !showCursor)
        return;
    const QRect rect = OverlayClientRect();
    painter.save();
    // XOR with white inverts the picture beneath, so the overlay shows on light and dark colours
    // alike.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (left == right || invertOverlay)
        InvertRect(painter, rect);
    else
        InvertFrame(painter, rect, 3);
    painter.restore();
}

bool TInputWindowBase::EventSelected(int32_t index) const
{
    const EditSelection& selection = document.Edit().Selection();
    if (!selection.IsActiveOnTrack(track))
        return false;
    // The mask is indexed like the track's event list; an index outside it counts as not selected
    // instead of reading past the end.
    return index >= 0 && static_cast<size_t>(index) < selection.mask.size()
        && selection.mask[static_cast<size_t>(index)] != 0;
}

// From the measure 8 quarter notes before leftEdge's measure, so that events
// that began left of the view can still be drawn, up to the right edge.
void TInputWindowBase::PaintEvents(QPainter& painter)
{
    const int32_t resolution = Resolution();
    if (resolution <= 0 || zoom <= 0 || !events)
        return;
    const TimeSignatureList& conductor = *Conductor();
    // Held for the whole walk, as the event pointers and the count are used until the loop ends.
    AutoLock lock(events->Lock());
    const int64_t measureStart = conductor.PositionToTicks(Position(leftEdge.measure, 0));
    const int64_t from = std::max<int64_t>(0, measureStart - 8 * static_cast<int64_t>(resolution));
    const int32_t first = events->FirstIndexOfMeasure(conductor.TicksToPosition(from).measure);
    if (first < 0)
        return;
    const int64_t right = leftEdgeTime + static_cast<int64_t>(contentWidth) * resolution / zoom;
    const int32_t count = events->Count();
    for (int32_t i = first; i < count; ++i) {
        const Event* event = events->At(i);
        if (!event)
            continue;
        // Ending here relies on the list being in time order; events from the right edge on are
        // not looked at.
        if (static_cast<int64_t>(event->time) >= right)
            break;
        if (owner && !owner->FilterShows(*event))
            continue;
        PaintEvent(painter, *event, TimeToX(event->time), EventSelected(i));
    }
}

void TInputWindowBase::PaintEvent(QPainter&, const Event&, int32_t, bool) {}

QString TInputWindowBase::RowLabel(int32_t, int32_t row) const { return tr("V=%1").arg(127 - row); }

// Draws the ruler line, the margin, the grid and then the events, so events lie over the lines.
// The ruler line comes first because the clip set after it leaves out the header area. The
// selection is not part of the picture; paintEvent adds it.
void TInputWindowBase::PaintPicture(QPainter& painter)
{
    painter.save();
    painter.setPen(Qt::black);
    if (hasHeader)
        painter.drawLine(0, headerOffset - 1, ClientWidth(), headerOffset - 1);
    painter.setClipRect(QRect(0, headerOffset, ClientWidth(), std::max(0, ClientHeight() - headerOffset)));
    painter.translate(ContentOrigin());
    painter.fillRect(QRect(-marginWidth, 0, marginWidth, rowHeight * rowCount), LightGrey);
    if (rowCount != 0)
        painter.drawLine(-marginWidth, rowHeight * rowCount, contentWidth, rowHeight * rowCount);
    PaintGrid(painter);
    PaintEvents(painter);
    painter.restore();
    dirty = false;
}

void TInputWindowBase::paintEvent(QPaintEvent* event)
{
    QPainter window(this);
    const QRect client(0, 0, ClientWidth(), ClientHeight());
    if (doubleBuffered) {
        if (backBuffer.size() != client.size()) {
            // At least one pixel each way, since a QPainter cannot open on an empty image.
            backBuffer = QImage(client.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            dirty = true;
        }
        if (dirty) {
            // The buffer also serves later exposures of other areas, so the whole picture is built
            // and no grid line is skipped for lying outside this event's strip.
            exposedLeft = INT32_MIN / 2;
            exposedRight = INT32_MAX / 2;
            QPainter buffer(&backBuffer);
            if (!PictureCoversClient())
                buffer.fillRect(backBuffer.rect(), LightGrey);
            PaintPicture(buffer);
            ++bufferBuilds;
        }
        const QRect exposed = event->rect() & client;
        // Only what the picture does not cover (the corner above the scroll bar) is filled.
        for (const QRect& rest : QRegion(event->rect()) - QRegion(client))
            window.fillRect(rest, LightGrey);
        window.drawImage(exposed, backBuffer, exposed);
    } else {
        // The strip is kept in content coordinates, which start right of the margin, because
        // PaintGrid compares line positions with it.
        exposedLeft = event->rect().left() - marginWidth;
        exposedRight = event->rect().right() - marginWidth + 1;
        window.fillRect(event->rect(), LightGrey);
        PaintPicture(window);
    }
    // The overlay goes over the picture on the window only.
    window.setClipRect(QRect(marginWidth, headerOffset, contentWidth, contentHeight));
    window.translate(ContentOrigin());
    PaintSelection(window);
}

// Places the child widgets and derives the content size from what they leave over.
// UpdateVerticalRange has to follow contentHeight, since the page size comes from it. Nothing is
// repainted here: callers that need it call update themselves.
void TInputWindowBase::Relayout()
{
    const int client = ClientWidth();
    if (verticalBar) {
        const int bar = verticalBar->sizeHint().width();
        verticalBar->setGeometry(width() - bar, headerOffset, bar, std::max(0, height() - headerOffset));
    }
    if (header)
        header->setGeometry(0, 0, client, std::max(0, headerOffset - 1));
    contentWidth = std::max(0, client - marginWidth);
    contentHeight = std::max(0, ClientHeight() - headerOffset);
    UpdateVerticalRange();
    if (cornerBar)
        cornerBar->setGeometry(0, 0, CornerBarWidth, CornerBarHeight);
    dirty = true;
}

void TInputWindowBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
    update();
}

void TInputWindowBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A press whose release did not arrive before the pane was hidden must not go on as a drag.
    captured = false;
    drawDragActive = false;
}

void TInputWindowBase::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }

void TInputWindowBase::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    dirty = true;
    update();
    if (owner) {
        // The owner may keep the keyboard focus in another window; the test against this pane
        // stops it from handing the focus to itself.
        if (QWidget* window = owner->FocusWindow(); window && window != this)
            window->setFocus(Qt::OtherFocusReason);
    }
}

// Wheel: rows up and down, Shift (or a sideways wheel) moves along the time
// line, Ctrl zooms.
void TInputWindowBase::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const int along = delta.y() != 0 ? delta.y() : delta.x();
    // Qt reports 120 per wheel notch: 240 gives 2 steps. A smaller movement such as 30 still
    // counts as one step in its direction, so fine wheels and touch pads are not ignored.
    const int steps = along / 120 != 0 ? along / 120 : (along > 0 ? 1 : (along < 0 ? -1 : 0));
    event->accept();
    if (steps == 0)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        if (owner)
            owner->WheelZoom(steps);
    } else if ((event->modifiers() & Qt::ShiftModifier) || delta.y() == 0) {
        if (owner)
            owner->WheelScroll(-steps * 4);
        else
            ScrollTo(
                Conductor()->TicksToPosition(std::max<int64_t>(0, leftEdgeTime - steps * 4LL * Resolution())), false);
    } else {
        ScrollLines(-steps * 3 * lineStep);
    }
}

void TInputWindowBase::Notify(int code, int a, int b)
{
    (void)b;
    if (code == Notification::Song || code == Notification::ConductorList
        || ((code == Notification::TrackHeader || code == Notification::TrackEvents) && a == track)) {
        if (code != Notification::TrackEvents)
            SetTrack(track); // tracks may have gone and measure lengths changed
        dirty = true;
        InvalidateContent();
        return;
    }
    // A negative track number means the selection changed for all tracks. In ruler mode the pane
    // mirrors the document's selection over all rows, or the cursor when there is none; otherwise
    // it only drops an overlay whose selection has gone and leaves a range being dragged alone.
    if (code == Notification::Selection && (a == track || a < 0)) {
        const EditSelection& selection = document.Edit().Selection();
        rangeShown = selection.IsActiveFor(track) && track >= 0;
        if (rulerMode) {
            if (rangeShown) {
                shownStart = selection.from;
                shownEnd = selection.to;
            } else {
                shownStart = shownEnd = cursor;
            }
            firstRow = 0;
            lastRow = rowCount - 1;
        } else if (!rangeShown && selectionLive) {
            selectionLive = false;
            overEdge = false;
            shownStart = shownEnd = cursor;
            firstRow = 0;
            lastRow = rowCount - 1;
        }
        InvalidateContent();
    }
}

void TInputWindowBase::InvalidateContent()
{
    dirty = true;
    update(QRect(marginWidth, 0, std::max(0, ClientWidth() - marginWidth), ClientHeight()));
    if (header) {
        header->dirty = true;
        header->update();
    }
}

// Leaves dirty unset on purpose: it serves overlay changes, for which a buffered picture can be
// used again.
void TInputWindowBase::InvalidateContentRect(const QRect& content) { update(content.translated(ContentOrigin())); }

void TInputWindowBase::InvalidateMargin()
{
    dirty = true;
    update(QRect(0, headerOffset, marginWidth, std::max(0, ClientHeight() - headerOffset)));
}

void TInputWindowBase::SetCursorPosition(const Position& position)
{
    if (header)
        header->SetCursorPosition(position);
    // A range on show must not be replaced by the moving cursor; the position is only remembered,
    // and the overlay falls back to it when the range ends.
    if (rangeShown) {
        cursor = position;
        return;
    }
    // The old overlay's strip and the new bar are repainted; the picture stays.
    const QRect before = OverlayClientRect().adjusted(-1, 0, 1, 0);
    shownStart = shownEnd = cursor = position;
    rangeStartX = rangeEndX = PositionToX(position);
    firstRow = 0;
    lastRow = rowCount - 1;
    rangeShown = false;
    autoScrolling = false;
    const QRect after = OverlayClientRect().adjusted(-1, 0, 1, 0);
    InvalidateContentRect(before);
    InvalidateContentRect(after);
}

// Scrolls by way of the owner so that its panes stay on the same time; SetLeftEdge moves this pane
// and its header alone.
void TInputWindowBase::ScrollTo(const Position& position, bool force)
{
    if (owner)
        owner->ScrollAllPanes(position, force);
    else
        SetLeftEdge(position, force);
}

// A move by whole pixels shifts the picture on screen and repaints only the
// strip that comes into view; the overlay belongs to the content and moves with it.
void TInputWindowBase::SetLeftEdge(const Position& position, bool force)
{
    if (!force && position == leftEdge)
        return;
    const int64_t before = leftEdgeTime;
    leftEdge = position;
    leftEdgeTime = Conductor()->PositionToTicks(position);
    if (header)
        header->SetLeftEdge(position, force);
    const int32_t resolution = Resolution();
    const int64_t shift = (leftEdgeTime - before) * zoom;
    // With a resolution of 480 and zoom 24, a move of 240 ticks is exactly 12 pixels and can be
    // shifted, while 250 ticks would be 12.5 and needs a full repaint. A forced call also
    // repaints, because the same position may now stand for another time.
    if (!force && !doubleBuffered && isVisible() && resolution > 0 && shift % resolution == 0) {
        const int64_t dx = shift / resolution;
        if (dx != 0 && std::abs(dx) < contentWidth) {
            scroll(static_cast<int>(-dx), 0,
                QRect(marginWidth, headerOffset, contentWidth, std::max(0, ClientHeight() - headerOffset)));
            return;
        }
    }
    dirty = true;
    update();
}

void TInputWindowBase::SetTrack(int32_t newTrack)
{
    BindTrack(newTrack);
    if (header)
        header->SetTrack(newTrack);
    // Forced although the position is unchanged, so that its tick time is worked out again with
    // the present measure lengths.
    SetLeftEdge(leftEdge, true);
    update();
}

// Points events and trackHeader at the song's data without owning them, so they have to be bound
// again whenever the song's tracks change. An invalid number leaves both null and track at -1,
// which the painting and editing methods test for.
void TInputWindowBase::BindTrack(int32_t newTrack)
{
    VDLFile& song = document.Song();
    if (newTrack >= 0 && newTrack < std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount)) {
        track = newTrack;
        events = &song.Events(newTrack);
        trackHeader = &song.Track(newTrack);
    } else {
        // No such track (all tracks deleted): bind none and show an empty pane.
        track = -1;
        events = nullptr;
        trackHeader = nullptr;
    }
}

void TInputWindowBase::SetZoom(int32_t newZoom)
{
    // Never below 1, because the conversions from pixels to time divide by zoom.
    zoom = std::max(1, newZoom);
    if (header)
        header->SetZoom(zoom);
    dirty = true;
    update();
}

// Hands the history a clone of the events as they are before the edit, so it has to run before the
// first change. CommitEdit completes the pair and is left out when the edit turned out to change
// nothing.
void TInputWindowBase::PrepareEdit()
{
    if (!events)
        return;
    document.History().ReadyUndo("TInputWindowBase", events->Clone(), track, 0);
}

void TInputWindowBase::CommitEdit()
{
    if (!events)
        return;
    Broadcast(Notification::TrackEvents, track, -1);
    document.History().AddUndoBuffer();
}

bool TInputWindowBase::HandlesCommand(int id) const { return id == RowHeightUp || id == RowHeightDown; }

void TInputWindowBase::DoCommand(int id)
{
    // Heights go 1, 2, 4, 6 upwards and 6, 4, 2, 1 downwards: the step is 2 except at the bottom,
    // where it would otherwise reach 0. EnableCommand uses the same limits, so a button is grey
    // just when this would do nothing.
    if (id == RowHeightUp && rowHeight < maxRowHeight)
        rowHeight = rowHeight == 1 ? 2 : rowHeight + 2;
    else if (id == RowHeightDown && rowHeight >= 2)
        rowHeight = rowHeight <= 3 ? 1 : rowHeight - 2;
    else
        return;
    UpdateVerticalRange();
    dirty = true;
    update();
}

void TInputWindowBase::EnableCommand(int id, CommandEnabler& enabler)
{
    if (id == RowHeightUp)
        enabler.Enable(rowHeight < maxRowHeight);
    else if (id == RowHeightDown)
        enabler.Enable(rowHeight >= 2);
}

void TInputWindowBase::SetPaneFont(const QFont& font)
{
    paneFont = font;
    if (header)
        header->SetPaneFont(font);
    dirty = true;
    update();
}

// A line scroll moves the pixels below the ruler and repaints only the rows
// that come into view; the other kinds repaint everything.
void TInputWindowBase::SetVerticalPosition(int32_t rows, bool line)
{
    const int32_t limit = std::max(0, rowCount - PageRows());
    rows = std::clamp(rows, 0, limit);
    if (rows == verticalPosition)
        return;
    // Scrolling up moves the pixels down: from row 5 to row 3 at a height of 10 gives 20.
    const int32_t dy = (verticalPosition - rows) * rowHeight;
    verticalPosition = rows;
    if (verticalBar) {
        // The bar's valueChanged would otherwise call this method again.
        const QSignalBlocker block(verticalBar);
        verticalBar->setValue(rows);
    }
    const int32_t height = std::max(0, ClientHeight() - headerOffset);
    if (line && !doubleBuffered && isVisible() && std::abs(dy) < height) {
        scroll(0, dy, QRect(0, headerOffset, ClientWidth(), height));
        return;
    }
    dirty = true;
    update();
}

void TInputWindowBase::ScrollLines(int32_t lines) { SetVerticalPosition(verticalPosition + lines, true); }

// ---- Pointer editing ----

int32_t TInputWindowBase::EditMode() const { return owner ? owner->EditModeOf() : PaneOwner::RangeSelect; }

// Row under a y measured from below the header, always held to an existing row so that a drag
// outside still has one; without rows it gives 0.
int32_t TInputWindowBase::RowAt(int32_t contentY) const
{
    if (rowHeight <= 0)
        return 0;
    return std::clamp(verticalPosition + contentY / rowHeight, 0, std::max(0, rowCount - 1));
}

int32_t TInputWindowBase::PlacementStep() const
{
    return owner ? owner->GridStep(Resolution(), PaneOwner::PlacementGrid) : -1;
}

Position TInputWindowBase::Snapped(const Position& position) const
{
    return SnapToGrid(*Conductor(), position, PlacementStep());
}

// Repaints the overlay's old and new places. The caller takes the old rectangle before it changes
// the range; the 2 pixel border allows for rounding at the edges.
void TInputWindowBase::RepaintOverlay(const QRect& before)
{
    InvalidateContentRect(before.adjusted(-2, -2, 2, 2));
    InvalidateContentRect(OverlayClientRect().adjusted(-2, -2, 2, 2));
}

// Clears the selection without telling the other views; callers that need them to follow broadcast
// it themselves.
void TInputWindowBase::ClearEditSelection()
{
    selectionLive = false;
    document.Edit().ClearSelection();
}

// The empty hooks from here on let a pane work without editing. A derived pane narrows the mask to
// the rows of the range; this default keeps the events of all rows.
void TInputWindowBase::RestrictMaskToRows(SelectionMask&, const EventList&, int32_t, int32_t) {}

// Returns how far right of the grabbed event's start the pointer is, which is then kept through
// the drag, or -1 when nothing was grabbed.
int32_t TInputWindowBase::DrawPress(const Position&, int32_t, int32_t, bool, bool) { return -1; }

void TInputWindowBase::DrawDrag(const Position&, int32_t, int32_t, bool) {}

void TInputWindowBase::DrawRelease(const Position&, int32_t, int32_t) {}

// False means that no event changed, and EndRange then commits no undo step.
bool TInputWindowBase::ShiftSelectionTime(int32_t, const SelectionMask&) { return false; }

bool TInputWindowBase::ShiftClipRows(int32_t, EventList&) { return false; }

bool TInputWindowBase::ContextClick(const Position&, int32_t, int32_t) { return false; }

void TInputWindowBase::HideDragFeedback() {}

bool TInputWindowBase::CanAutoScroll() const { return true; }

void TInputWindowBase::MarginContextClick(int32_t) {}

void TInputWindowBase::mousePressEvent(QMouseEvent* event)
{
    // Stored before the handlers run: the range and move code reads the modifiers, and the
    // auto-scroll timer repeats the last pointer and buttons.
    pointerModifiers = event->modifiers();
    lastPointer = event->position().toPoint();
    lastButtons = event->buttons();
    if (event->button() == Qt::LeftButton)
        PointerPress(lastPointer, event->globalPosition().toPoint());
    else if (event->button() == Qt::RightButton)
        RightPress(lastPointer, event->globalPosition().toPoint());
    event->accept();
}

void TInputWindowBase::mouseMoveEvent(QMouseEvent* event)
{
    pointerModifiers = event->modifiers();
    lastPointer = event->position().toPoint();
    lastButtons = event->buttons();
    PointerMove(lastPointer, lastButtons);
    event->accept();
}

void TInputWindowBase::mouseReleaseEvent(QMouseEvent* event)
{
    pointerModifiers = event->modifiers();
    lastPointer = event->position().toPoint();
    lastButtons = event->buttons();
    if (event->button() == Qt::LeftButton)
        PointerRelease(lastPointer);
    event->accept();
}

void TInputWindowBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    pointerModifiers = event->modifiers();
    lastPointer = event->position().toPoint();
    lastButtons = event->buttons();
    if (event->button() == Qt::LeftButton)
        PointerDoubleClick(lastPointer);
    else if (event->button() == Qt::RightButton)
        RightPress(lastPointer, event->globalPosition().toPoint());
    event->accept();
}

// The right press has already been handled; a menu asked for by the keyboard goes to the owner.
void TInputWindowBase::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse)
        event->accept();
    else
        event->ignore();
}

void TInputWindowBase::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (owner)
        owner->StatusText(QString());
}

// Starts a gesture according to the edit mode: Draw asks the draw hook, and RangeSelect first
// tests whether the press hits the live selection, which is then grabbed for a move or an edge
// drag. In any other case an existing selection on this track is dropped, and RangeSelect and
// Erase begin a new range. The state left here steers PointerMove and PointerRelease until
// captured is cleared.
void TInputWindowBase::PointerPress(const QPoint& point, const QPoint&)
{
    pressInMargin = false;
    int32_t x = point.x() - marginWidth;
    const int32_t y = point.y() - headerOffset;
    if (x > contentWidth)
        return;
    if (captured)
        captured = false;
    const int32_t row = RowAt(y);
    Position p = XToPosition(x);
    const int32_t mode = EditMode();
    bool grabbed = false;
    if (mode == PaneOwner::Draw) {
        if (x < 0)
            pressInMargin = true;
        freePlacement = (pointerModifiers & Qt::ShiftModifier) != 0;
        if (!freePlacement)
            p = Snapped(p);
        const int32_t offset = DrawPress(p, x, row, freePlacement, false);
        pressOffset = offset == -1 ? 0 : offset;
        if (offset != -1) {
            x -= offset;
            p = XToPosition(x);
            DrawDrag(p, x, row, true);
            drawDragActive = true;
            pressRow = row;
        }
    } else if (mode == PaneOwner::RangeSelect && selectionLive) {
        int32_t x0 = PositionToX(shownStart);
        int32_t x1 = PositionToX(shownEnd);
        // Two pixels are added on the right so that the end edge can also be caught from just
        // outside.
        if (x0 <= x && x <= x1 + 2 && firstRow <= row && row <= lastRow) {
            grabbed = true;
            draggingSelection = true;
            rowOffset = row - firstRow;
            grabbedX0 = x0;
            grabbedX1 = x1;
            grabbedRow0 = firstRow;
            grabbedRow1 = lastRow;
            grabbedWidth = x1 - x0;
            grabbedHeight = lastRow - firstRow;
            rangeStartX = x0;
            rangeEndX = x1;
            // Within 2 pixels of the end the press takes the edge and changes lengths; elsewhere
            // it takes the whole block. The offset is kept from the part that was taken, so that
            // part does not jump to the pointer.
            if (x1 - 2 <= x && x <= x1 + 2 && !rulerMode) {
                draggingEdge = true;
                pressOffset = x - x1;
            } else {
                draggingEdge = false;
                pressOffset = x - x0;
            }
        }
    }
    if (!grabbed && document.Edit().Selection().IsActiveFor(track)) {
        ClearEditSelection();
        Broadcast(Notification::Selection, -1, 0);
    }
    if ((mode == PaneOwner::RangeSelect || mode == PaneOwner::Erase) && !grabbed) {
        draggingSelection = false;
        draggingEdge = false;
        rowOffset = 0;
        pressOffset = 0;
        ClearEditSelection();
        // A press in the margin keeps its negative x, by which BeginRange recognises a whole-track
        // range.
        if (x >= 0) {
            p = Snapped(p);
            x = PositionToX(p);
        }
        const QRect before = OverlayClientRect();
        BeginRange(p, x, row);
        RepaintOverlay(before);
    }
    captured = true;
}

// Serves real moves and the timer's repeats alike. Outside the content it scrolls one step, pulls
// the point back to the border and goes on, so the range or drag follows the scrolling. Then it
// either shows hover feedback, extends or moves the range, or passes the point to the draw hook.
void TInputWindowBase::PointerMove(QPoint point, Qt::MouseButtons buttons)
{
    int32_t x = point.x() - marginWidth;
    int32_t y = point.y() - headerOffset;
    const bool buttonDown = (buttons & Qt::LeftButton) != 0;
    const bool outside = y < 0 || y > contentHeight || x < 0 || x >= contentWidth;
    if (!pressInMargin && captured && CanAutoScroll() && outside) {
        // One scroll per timer period: pointer moves that arrive in between are dropped, so
        // shaking the mouse does not speed it up.
        if (autoScrolling)
            return;
        bool scrolled = false;
        if (y < 0) {
            HideDragFeedback();
            ScrollLines(-lineStep);
            y = 0;
            scrolled = true;
        } else if (y > contentHeight) {
            HideDragFeedback();
            ScrollLines(lineStep);
            y = contentHeight - 1;
            scrolled = true;
        }
        // Neither free placement nor a whole-track range scrolls sideways.
        if (x < 0 && !freePlacement && !wholeTrack) {
            // At time 0 there is nothing left to scroll to: the repeat stops.
            if (leftEdgeTime > 0) {
                const int64_t time = std::max<int64_t>(0, leftEdgeTime - 4LL * Resolution());
                ScrollTo(Conductor()->TicksToPosition(time), false);
                scrolled = true;
            }
            x = 0;
        } else if (x >= contentWidth && !freePlacement && !wholeTrack) {
            ScrollTo(Conductor()->TicksToPosition(leftEdgeTime + 4LL * Resolution()), false);
            x = contentWidth - 1;
            scrolled = true;
        }
        if (scrolled) {
            autoScrollTimer->start();
            autoScrolling = true;
        }
    } else {
        autoScrollTimer->stop();
        autoScrolling = false;
    }

    const int32_t row = RowAt(y);
    // Takes off the distance from the press, so the start or edge that was grabbed is followed
    // rather than the pointer.
    x -= pressOffset;
    Position p = XToPosition(x);
    const int32_t r = row - rowOffset;
    const int32_t mode = EditMode();

    if (selectionLive && !buttonDown && !rulerMode) {
        const int32_t edge = PositionToX(shownEnd);
        overEdge = edge - 2 <= x && x <= edge + 2 && firstRow <= r && r <= lastRow;
    }
    if (!buttonDown) {
        if (mode == PaneOwner::Draw)
            DrawDrag(p, x, r, false);
        // The draw hook may set overEdge over a note's end part.
        if (overEdge)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        WriteStatus(x, r, false);
        return;
    }
    if (!captured) {
        WriteStatus(x, r, true);
        return;
    }
    if (mode == PaneOwner::RangeSelect || mode == PaneOwner::Erase) {
        const QRect before = OverlayClientRect();
        const TimeSignatureList& conductor = *Conductor();
        if (draggingSelection) {
            p = Snapped(p);
        } else if (const int32_t step = PlacementStep(); step > 0) {
            // The end goes to the end of the pointer's grid cell; on a grid line a whole step.
            const Position normal = conductor.TicksToPosition(conductor.PositionToTicks(p));
            // With a step of 120, tick 130 becomes 240 and tick 120 becomes 240 as well. In a
            // measure of 1920, tick 1900 gives 1920, which is turned into the start of the next
            // measure.
            const int64_t tick = normal.tick + step - (normal.tick % step);
            if (tick >= conductor.MeasureLength(normal.measure) && normal.measure < TimeSignatureList::LastMeasure)
                p = Position(static_cast<uint16_t>(normal.measure + 1), 0);
            else
                p = Position(normal.measure, static_cast<int32_t>(tick));
        }
        if (draggingSelection) {
            if (draggingEdge) {
                rangeEndX = PositionToX(p);
            } else {
                rangeStartX = PositionToX(p);
                // The block keeps its width in pixels from the press, and its rows move by the
                // same amount: rows 3 to 5 dragged to row 6 become 6 to 8.
                rangeEndX = rangeStartX + grabbedWidth;
                firstRow = r;
                lastRow = grabbedRow1 + r - grabbedRow0;
            }
            rangeStart = shownStart = XToPosition(rangeStartX);
            rangeEnd = XToPosition(rangeEndX);
        } else {
            if (!wholeTrack) {
                rangeEnd = p;
                rangeEndX = PositionToX(p);
            }
            if (!keepRows)
                lastRow = r;
            shownStart = rangeStart;
        }
        shownEnd = rangeEnd;
        RepaintOverlay(before);
        WriteStatus(x, r, true);
        return;
    }
    if (mode == PaneOwner::Draw) {
        DrawDrag(p, x, r, true);
        WriteStatus(x, r, true);
    }
}

void TInputWindowBase::PointerRelease(const QPoint& point)
{
    // Ignores a release without a press of its own, such as the one after a double click, which
    // has already finished its work.
    if (!captured)
        return;
    autoScrollTimer->stop();
    autoScrolling = false;
    // Worked out before pressOffset is cleared, so the release lands where the last move did.
    const int32_t x = point.x() - marginWidth - pressOffset;
    const int32_t row = RowAt(point.y() - headerOffset);
    captured = false;
    pressOffset = 0;
    Position p = XToPosition(x);
    const int32_t mode = EditMode();
    if (mode != PaneOwner::Draw)
        p = Snapped(p);
    if (mode == PaneOwner::RangeSelect || mode == PaneOwner::Erase) {
        const QRect before = OverlayClientRect();
        EndRange(p, x, row);
        RepaintOverlay(before);
    } else if (mode == PaneOwner::Draw) {
        DrawDrag(p, x, row, true);
        DrawRelease(p, x, row);
        drawDragActive = false;
    }
    WriteStatus(x, row, false);
}

// Acts in Draw mode only and runs press and release in one go, with no drag between. Clearing
// captured at the end keeps the release that Qt sends next from ending the gesture a second time.
void TInputWindowBase::PointerDoubleClick(const QPoint& point)
{
    if (EditMode() != PaneOwner::Draw)
        return;
    pressInMargin = false;
    int32_t x = point.x() - marginWidth;
    if (x > contentWidth)
        return;
    const int32_t row = RowAt(point.y() - headerOffset);
    Position p = XToPosition(x);
    if (x < 0)
        pressInMargin = true;
    freePlacement = (pointerModifiers & Qt::ShiftModifier) != 0;
    if (!freePlacement)
        p = Snapped(p);
    const int32_t offset = DrawPress(p, x, row, freePlacement, true);
    if (offset > 0) {
        // A grabbed event keeps its place relative to the pointer.
        x -= offset;
        p = XToPosition(x);
        if (!freePlacement)
            p = Snapped(p);
    }
    DrawRelease(p, x, row);
    drawDragActive = false;
    captured = false;
    pressOffset = 0;
}

void TInputWindowBase::RightPress(const QPoint& point, const QPoint& global)
{
    // During a drag with the left button the right button does nothing.
    if (captured)
        return;
    int32_t x = point.x() - marginWidth;
    const int32_t row = RowAt(point.y() - headerOffset);
    if (x < 0) {
        MarginContextClick(row);
        return;
    }
    // A click beyond the content, over to the right, counts as one on its last pixel. The pane's
    // own hook is asked first, and the owner's menu opens only when it declines.
    x = std::min(x, contentWidth - 1);
    if (!ContextClick(XToPosition(x), x, row) && owner)
        owner->ContextMenu(global);
}

// Sets up one of three ranges: a margin press takes one row over the whole track, Shift spans all
// rows from the cursor to the press, and a plain press starts an empty range at one point and row.
// The last two also move the edit cursor, and the start point too unless the song is playing.
void TInputWindowBase::BeginRange(const Position& position, int32_t x, int32_t row)
{
    wholeTrack = false;
    if (x < 0) {
        rangeStart = Position();
        rangeEnd = Position();
        if (events) {
            AutoLock lock(events->Lock());
            if (const int32_t count = events->Count(); count > 0) {
                // The range runs to the start of the measure after the last event: with that event
                // in measure 7 it ends at 8:0, so the event lies inside. On an empty track both
                // ends stay equal, and EndRange treats the range as none.
                const uint32_t measure = Conductor()->TicksToPosition(events->At(count - 1)->time).measure;
                rangeEnd = Position(
                    static_cast<uint16_t>(std::min<uint32_t>(measure + 1, TimeSignatureList::LastMeasure)), 0);
            }
        }
        wholeTrack = true;
        firstRow = lastRow = row;
    } else if (pointerModifiers & Qt::ShiftModifier) {
        rangeStart = cursor;
        rangeEnd = position;
        firstRow = 0;
        lastRow = rowCount - 1;
    } else {
        rangeStart = rangeEnd = position;
        firstRow = lastRow = row;
    }
    rangeStartX = PositionToX(rangeStart);
    rangeEndX = PositionToX(rangeEnd);
    rangeShown = true;
    if (!wholeTrack) {
        const bool playing = document.IsPlaying();
        document.Edit().SetEditCursor(rangeEnd, playing);
        if (!playing)
            document.MoveStartPoint(rangeEnd);
    }
    shownStart = rangeStart;
    shownEnd = rangeEnd;
}

// Finishes the gesture from the range fields the last move left, which is why its arguments go
// unused. Ends and rows are put in order first; then an empty range is dropped, an Erase range
// deletes its events, a grabbed selection is stretched or moved, and a RangeSelect range becomes
// the live selection.
void TInputWindowBase::EndRange(const Position&, int32_t, int32_t)
{
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (rangeEnd < rangeStart) {
        std::swap(rangeStart, rangeEnd);
        std::swap(rangeStartX, rangeEndX);
    }
    rangeShown = false;
    EditState& edit = document.Edit();
    const int32_t mode = EditMode();
    if (rangeStart == rangeEnd) {
        draggingSelection = false;
        overEdge = false;
        selectionLive = false;
    } else if (mode == PaneOwner::Erase) {
        if (events && track >= 0) {
            edit.SelectRange(track, rangeStart, rangeEnd);
            // The mask is narrowed twice, first to the rows of the range and then by the owner's
            // filter, before anything is deleted.
            RestrictMaskToRows(edit.Mask(), *events, firstRow, lastRow);
            if (owner)
                owner->FilterMask(edit.Mask(), *events);
            if (!edit.Selection().IsEmpty() && owner)
                owner->DeleteCommand();
        }
        ClearEditSelection();
        Broadcast(Notification::Selection, track, 0);
    } else if (draggingSelection) {
        draggingSelection = false;
        overEdge = false;
        rowOffset = 0;
        pressOffset = 0;
        if (draggingEdge) {
            draggingEdge = false;
            const int32_t resolution = Resolution();
            if (events && zoom > 0) {
                PrepareEdit();
                // The change of width turned back into ticks: from 96 to 108 pixels at zoom 24 and
                // a resolution of 480 gives 480 * 12 / 24 = 240. A narrower range gives a negative
                // value.
                const int64_t delta
                    = static_cast<int64_t>(resolution) * (rangeEndX - rangeStartX - grabbedWidth) / zoom;
                const SelectionMask mask = edit.CopyMask();
                if (ShiftSelectionTime(static_cast<int32_t>(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX)), mask))
                    CommitEdit();
            }
        } else {
            MoveSelection(rangeStart, grabbedRow0, firstRow);
        }
        ClearEditSelection();
        Broadcast(Notification::Selection, track, 0);
    } else if (mode == PaneOwner::RangeSelect) {
        if (events && track >= 0) {
            edit.SelectRange(track, rangeStart, rangeEnd);
            RestrictMaskToRows(edit.Mask(), *events, firstRow, lastRow);
            if (owner)
                owner->FilterMask(edit.Mask(), *events);
            // A range that caught no events is cleared and not kept live, so the overlay goes back
            // to the cursor below.
            if (edit.Selection().IsEmpty())
                edit.ClearSelection();
            else
                selectionLive = true;
        }
        Broadcast(Notification::Selection, track, 0);
    }
    if (!selectionLive)
        shownStart = shownEnd = cursor;
}

// Moves the selected events to newStart, or copies them there while Ctrl is held, as one undo
// step. They are gathered in a separate clip, so the rows can be shifted before the clip is merged
// back. Without a selection on this track nothing happens.
void TInputWindowBase::MoveSelection(const Position& newStart, int32_t oldFirstRow, int32_t newFirstRow)
{
    if (!events)
        return;
    const EditSelection& selection = document.Edit().Selection();
    if (!selection.IsActiveOnTrack(track))
        return;
    const bool copy = (pointerModifiers & Qt::ControlModifier) != 0;
    // Mask and ends are copied out, so the steps below do not depend on the live selection while
    // the track changes.
    const SelectionMask mask = selection.mask;
    const Position from = selection.from;
    const Position to = selection.to;
    PrepareEdit();
    EventList clip;
    // Has to come before EraseRange, which takes the same events out of the track.
    CopyRange(*events, &mask, clip, from, to);
    ShiftClipRows(newFirstRow - oldFirstRow, clip);
    if (!copy) {
        EraseRange(*events, &mask, from, to);
        events->Normalize();
    }
    MergeClip(*events, clip, newStart);
    CommitEdit();
}

QString TInputWindowBase::StatusLine(const Position& pointer, int32_t row, bool buttonDown) const
{
    // Measure 5, tick 120 reads "  5:120 ". A translated text has to keep the same number fields
    // in the same order, because asprintf fills them by position.
    QString text = QString::asprintf(qPrintable(tr("%3d:%-4d")), pointer.measure, pointer.tick);
    if (buttonDown)
        text += tr(" C");
    if (rangeShown)
        text += QString::asprintf(qPrintable(tr(" (%3d:%-4d => %3d:%-4d)")), rangeStart.measure, rangeStart.tick,
            rangeEnd.measure, rangeEnd.tick);
    if (EditMode() == PaneOwner::Draw)
        text += QLatin1Char(' ') + RowLabel(pointer.measure, row);
    return text;
}

void TInputWindowBase::WriteStatus(int32_t x, int32_t row, bool buttonDown)
{
    if (owner)
        owner->StatusText(StatusLine(XToPosition(x), row, buttonDown));
}
