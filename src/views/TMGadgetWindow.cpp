/*
 * Owns a list of gadgets, paints them in the order they were added and passes mouse input on to
 * them and to GadgetAction. The first visible row is kept in step with the scroll bar: ScrollTo
 * and the bar's own signal both store it, call RowsChanged and repaint, while LayOutScrollBar only
 * pulls it back into range. A press on a gadget records its id, action and button, and the repeat
 * timer sends that action again until EndHold clears the record.
 */
#include "views/TMGadgetWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

const QColor TMGadgetWindow::Grey(128, 128, 128);

TMGadgetWindow::TMGadgetWindow(QWidget* parent) : QFrame(parent)
{
    setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);
    scrollBar = new QScrollBar(Qt::Vertical, this);
    scrollBar->setSingleStep(1);
    scrollBar->setPageStep(PageRows);
    scrollBar->hide();
    QObject::connect(scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        // A value that is already the first row needs no second layout.
        if (value == firstRow)
            return;
        firstRow = value;
        RowsChanged();
        update();
    });
    tickTimer.setInterval(TickMs);
    QObject::connect(&tickTimer, &QTimer::timeout, this, [this] { TickGadgets(); });
    tickTimer.start();
    // Single shot, because RepeatHeld starts the timer anew each time with the interval that fits
    // the buttons then held.
    repeatTimer.setSingleShot(true);
    QObject::connect(&repeatTimer, &QTimer::timeout, this, [this] { RepeatHeld(); });
}

TMGadgetWindow::~TMGadgetWindow() = default;

void TMGadgetWindow::ClearGadgets()
{
    // The hover pointer aims into the list, so it goes before the gadgets are destroyed. The held
    // gadget is kept as an id and can outlast them.
    hovered = nullptr;
    gadgets.clear();
    update();
}

MGadget* TMGadgetWindow::GadgetAt(const QPoint& point) const
{
    // The last gadget added lies on top.
    for (auto it = gadgets.rbegin(); it != gadgets.rend(); ++it)
        if (!(*it)->hidden && (*it)->Rect().contains(point))
            return it->get();
    return nullptr;
}

MGadget* TMGadgetWindow::FindGadget(int32_t gadgetId) const
{
    // Hidden gadgets are found too, and with duplicate ids the one added first is returned.
    for (const auto& gadget : gadgets)
        if (gadget->gadgetId == gadgetId)
            return gadget.get();
    return nullptr;
}

void TMGadgetWindow::InvalidateGadget(const MGadget& gadget)
{
    // The extra pixel on each side takes in the frame, which is painted outside the rectangle; the
    // shift turns contents coordinates into widget coordinates.
    update(gadget.Rect().adjusted(-1, -1, 1, 1).translated(contentsRect().topLeft()));
}

void TMGadgetWindow::SetRowHeight(int height)
{
    // The height is used as a divisor, so it never falls below 1.
    rowHeight = std::max(1, height);
    LayOutScrollBar();
}

void TMGadgetWindow::SetRowCount(int count)
{
    rowCount = std::max(0, count);
    LayOutScrollBar();
}

int TMGadgetWindow::VisibleRows() const
{
    const int height = contentsRect().height();
    // Rounds up to count a cut-off row: 100 pixels at 28 per row give 127 / 28 = 4, though only 3
    // rows fit whole. The clamp then leaves out rows past the end of the list.
    const int rows = (height + rowHeight - 1) / rowHeight;
    return std::clamp(rows, 0, std::max(0, rowCount - firstRow));
}

void TMGadgetWindow::ScrollTo(int row)
{
    const int whole = contentsRect().height() / rowHeight;
    // The last permitted first row leaves a full page in view: 10 rows with 3 whole ones visible
    // stop at 7. A window lower than one row counts as one, so the last row can still be reached.
    row = std::clamp(row, 0, std::max(0, rowCount - std::max(1, whole)));
    if (row == firstRow)
        return;
    firstRow = row;
    {
        // The bar is set silently, since the row change is reported once below.
        const QSignalBlocker block(scrollBar);
        scrollBar->setValue(row);
    }
    RowsChanged();
    update();
}

void TMGadgetWindow::ScrollLines(int delta) { ScrollTo(firstRow + delta); }

int TMGadgetWindow::ContentWidth() const
{
    // Qt reports the bar as not visible until the window itself is shown, so a width asked for
    // earlier includes the bar's place.
    return contentsRect().width() - (scrollBar->isVisible() ? scrollBar->width() : 0);
}

void TMGadgetWindow::LayOutScrollBar()
{
    const QRect contents = contentsRect();
    const int whole = contents.height() / rowHeight;
    const int last = std::max(0, rowCount - std::max(1, whole));
    // Setting the range can change the bar's value; with its signals blocked, the first row is
    // corrected here and RowsChanged is left to the caller.
    const QSignalBlocker block(scrollBar);
    scrollBar->setRange(0, last);
    scrollBar->setPageStep(PageRows);
    const int width = scrollBar->sizeHint().width();
    // QRect's right edge is the last pixel inside, hence the + 1.
    scrollBar->setGeometry(contents.right() + 1 - width, contents.top(), width, contents.height());
    scrollBar->setVisible(last > 0);
    if (firstRow > last) {
        firstRow = last;
        scrollBar->setValue(firstRow);
    } else {
        scrollBar->setValue(firstRow);
    }
}

void TMGadgetWindow::GadgetAction(int, int32_t) {}

void TMGadgetWindow::TickGadgets()
{
    // A gadget's Tick must not add or remove gadgets, as that would invalidate this loop.
    for (const auto& gadget : gadgets)
        if (gadget->live)
            gadget->Tick();
}

void TMGadgetWindow::RepeatHeld()
{
    if (heldGadget == MGadget::NotClickable)
        return;
    // The id is copied and the timer restarted first, so whatever the overridden action does to
    // the hold comes last and stands.
    const int32_t id = heldGadget;
    const bool both = accelerating != Qt::NoButton;
    repeatTimer.start(both ? FastRepeatMs : RepeatMs);
    GadgetAction(heldAction, id);
}

void TMGadgetWindow::EndHold()
{
    // The accelerating button is left as it is: it may still be down, and its release must then be
    // swallowed.
    repeatTimer.stop();
    heldGadget = MGadget::NotClickable;
    heldAction = 0;
    heldButton = Qt::NoButton;
}

QPoint TMGadgetWindow::ContentPoint(const QPoint& widgetPoint) const { return widgetPoint - contentsRect().topLeft(); }

int32_t TMGadgetWindow::IdAt(const QPoint& point) const
{
    const MGadget* gadget = GadgetAt(point);
    return gadget ? gadget->gadgetId : MGadget::NotClickable;
}

void TMGadgetWindow::PaintFrame(QPainter& painter, const MGadget& gadget) const
{
    if (gadget.frameStyle == MGadget::FrameNone || gadget.hidden)
        return;
    // The frame runs one pixel outside at the left and top: a gadget with left 10 and right 20
    // gets lines at 9 and 20. With a one-pixel pen drawRect covers one pixel more than its width,
    // so both frame kinds end on the same pixel.
    const int l = gadget.left - 1, t = gadget.top - 1, r = gadget.right, b = gadget.bottom;
    if (gadget.frameStyle == MGadget::FrameRectangle) {
        painter.setPen(Qt::black);
        painter.drawRect(l, t, r - l, b - t);
        return;
    }
    const bool raised = gadget.frameStyle == MGadget::FrameRaised;
    const QColor topLeft = raised ? QColor(Qt::white) : Grey;
    const QColor bottomRight = raised ? Grey : QColor(Qt::white);
    painter.setPen(topLeft);
    painter.drawLine(l, t, r, t);
    painter.drawLine(l, t, l, b);
    painter.setPen(bottomRight);
    painter.drawLine(l, b, r, b);
    painter.drawLine(r, t, r, b);
}

void TMGadgetWindow::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect contents = contentsRect();
    painter.setClipRect(contents);
    painter.fillRect(contents, MGadgetString::LightGrey);
    painter.translate(contents.topLeft());
    const QRect dirty = event->rect().translated(-contents.topLeft());
    for (const auto& gadget : gadgets) {
        // The test includes the frame's pixel, or an exposed frame edge would stay unpainted.
        if (gadget->hidden || !gadget->Rect().adjusted(-1, -1, 1, 1).intersects(dirty))
            continue;
        PaintFrame(painter, *gadget);
        painter.save();
        gadget->Paint(painter);
        painter.restore();
    }
}

void TMGadgetWindow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The bar is laid out first so that RowsChanged sees the corrected first row and width.
    LayOutScrollBar();
    RowsChanged();
    update();
}

void TMGadgetWindow::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return QFrame::mousePressEvent(event);
    buttons |= button;
    if (heldGadget != MGadget::NotClickable && button != heldButton) {
        // The other button while one is held speeds the repeat up; it is no click of its own.
        accelerating = button;
        return;
    }
    const QPoint point = ContentPoint(event->position().toPoint());
    MGadget* gadget = GadgetAt(point);
    const int action = button == Qt::LeftButton ? LeftButtonDown : RightButtonDown;
    // The gadget's own handler runs before the window's action and must leave the gadget alive,
    // because its id is read next.
    if (gadget)
        button == Qt::LeftButton ? gadget->LButtonDown(point) : gadget->RButtonDown(point);
    const int32_t id = gadget ? gadget->gadgetId : MGadget::NotClickable;
    // A press beside the gadgets is still reported, with NotClickable as its id, but starts no
    // repeat.
    if (id != MGadget::NotClickable) {
        heldGadget = id;
        heldAction = action;
        heldButton = button;
        repeatTimer.start(FirstRepeatMs);
    }
    GadgetAction(action, id);
}

void TMGadgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return QFrame::mouseReleaseEvent(event);
    buttons &= ~Qt::MouseButtons(button);
    if (button == accelerating) {
        accelerating = Qt::NoButton;
        return;
    }
    // The hold ends before the release is reported, so no repeat can follow the up action.
    if (button == heldButton)
        EndHold();
    if (button == Qt::LeftButton && leftUpAfterDoubleClick) {
        leftUpAfterDoubleClick = false;
        return;
    }
    const QPoint point = ContentPoint(event->position().toPoint());
    if (MGadget* gadget = GadgetAt(point))
        button == Qt::LeftButton ? gadget->LButtonUp(point) : gadget->RButtonUp(point);
    // The id is looked up again after the gadget's handler; it names what lies under the release,
    // which may differ from what was pressed.
    GadgetAction(button == Qt::LeftButton ? LeftButtonUp : RightButtonUp, IdAt(point));
}

void TMGadgetWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (button == Qt::RightButton) {
        // No double-click action of its own: the second click is a click.
        if (MGadget* gadget = GadgetAt(ContentPoint(event->position().toPoint())))
            gadget->RButtonDoubleClick(ContentPoint(event->position().toPoint()));
        return mousePressEvent(event);
    }
    if (button != Qt::LeftButton)
        return QFrame::mouseDoubleClickEvent(event);
    buttons |= button;
    const QPoint point = ContentPoint(event->position().toPoint());
    if (MGadget* gadget = GadgetAt(point))
        gadget->LButtonDoubleClick(point);
    // The first click of the pair may have begun a hold; a double click must not repeat.
    EndHold();
    leftUpAfterDoubleClick = true;
    GadgetAction(LeftDoubleClick, IdAt(point));
}

void TMGadgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = ContentPoint(event->position().toPoint());
    MGadget* gadget = GadgetAt(point);
    // The old gadget is told of the leave before the new one hears of the move.
    if (hovered && hovered != gadget)
        hovered->MouseLeave();
    hovered = gadget;
    if (gadget)
        gadget->MouseMove(point);
    QFrame::mouseMoveEvent(event);
}

void TMGadgetWindow::leaveEvent(QEvent* event)
{
    if (hovered)
        hovered->MouseLeave();
    hovered = nullptr;
    QFrame::leaveEvent(event);
}

void TMGadgetWindow::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120: a delta of 240 scrolls two rows towards the top, and one of 60 is
    // truncated to no step.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        ScrollLines(-steps);
    // Accepted even when nothing scrolled, so the event does not travel on to a parent that could
    // scroll.
    event->accept();
}

void TMGadgetWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        ScrollLines(-1);
        break;
    case Qt::Key_Down:
        ScrollLines(1);
        break;
    case Qt::Key_PageUp:
        ScrollLines(-PageRows);
        break;
    case Qt::Key_PageDown:
        ScrollLines(PageRows);
        break;
    default:
        QFrame::keyPressEvent(event);
    }
}
