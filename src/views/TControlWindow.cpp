#include "views/TControlWindow.h"

#include <QComboBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <vector>

#include "app/GuiGuard.h"
#include "base/AutoLock.h"
#include "base/TextCodec.h"
#include "config/ModuleInformation.h"
#include "dialogs/TCCSetting.h"
#include "model/Event.h"
#include "model/EventList.h"
#include "model/TimeSignatureList.h"
#include "model/VDLTrack.h"
#include "views/ElidedPushButton.h"
#include "views/PaneOwner.h"
#include "views/TGadgetWindowToP.h"

namespace {
const QColor LightGrey(192, 192, 192);
const QColor Magenta(255, 0, 255);
const QColor Purple(128, 0, 128);

struct QuickEntry {
    int32_t control;
    const char* caption;
};
const QuickEntry quickEntries[TControlWindow::QuickButtonCount] = {
    {TControlWindow::Velocities, QT_TRANSLATE_NOOP("TControlWindow", "Velocity")},
    {CC_PITCH_BEND, QT_TRANSLATE_NOOP("TControlWindow", "P.Bend")},
    {1, QT_TRANSLATE_NOOP("TControlWindow", "1:Mod.")},
    {11, QT_TRANSLATE_NOOP("TControlWindow", "11:Exp.")},
    {7, QT_TRANSLATE_NOOP("TControlWindow", "7:Vol.")},
    {10, QT_TRANSLATE_NOOP("TControlWindow", "10:Pan")},
    {64, QT_TRANSLATE_NOOP("TControlWindow", "64:Hold")},
    {74, QT_TRANSLATE_NOOP("TControlWindow", "74:LPF")},
    {71, QT_TRANSLATE_NOOP("TControlWindow", "71:Res.")},
    {131, QT_TRANSLATE_NOOP("TControlWindow", "131:M.Vol.")},
};
} // namespace

TControlWindow::TControlWindow(ViewDocument& document, PaneOwner* owner, ModuleLookup modules, QWidget* parent)
    : TInputWindowBase(document, owner, parent, true), modules(std::move(modules))
{
    // No corner bar: the rows are one pixel each and stay so.
    delete cornerBar;
    cornerBar = nullptr;
    doubleBuffered = true;
    rowCount = GraphRows;
    rowHeight = 1;
    maxRowHeight = 1;
    lineStep = 4;
    headerOffset = StripHeight;
    if (verticalBar)
        verticalBar->setSingleStep(lineStep);

    controlSelector = new QComboBox(this);
    controlSelector->setObjectName(QString::number(ControlSelectorId));
    controlSelector->setGeometry(8, 4, 192, 20);
    controlSelector->setMaxVisibleItems(12);
    controlSelector->addItem(QString());
    controlSelector->setCurrentIndex(0);
    connect(controlSelector, &QComboBox::activated, this, [this](int index) {
        GuiGuard::Run([&] {
            selectedControl = track == 0 ? CC_TEMPO : index - 1;
            InvalidateContent();
        });
    });
    for (int i = 0; i < QuickButtonCount; ++i) {
        // Fixed 50 pixels wide: a caption wider than that is shortened, with the whole one as tooltip.
        auto* button = new ElidedPushButton(tr(quickEntries[i].caption), this);
        button->setObjectName(QString::number(QuickButtonFirst + i));
        button->setGeometry(208 + 50 * i, 4, 50, 18);
        connect(button, &QPushButton::clicked, this,
            [this, i] { GuiGuard::Run([&] { DoCommand(QuickButtonFirst + i); }); });
        quickButtons[static_cast<size_t>(i)] = button;
    }
    LimitContentHeight();
}

int32_t TControlWindow::QuickControl(int button) { return quickEntries[button].control; }

void TControlWindow::LimitContentHeight()
{
    contentHeight = std::clamp(ClientHeight() - headerOffset, 0, GraphRows);
    if (verticalBar)
        verticalBar->setGeometry(
            width() - verticalBar->sizeHint().width(), headerOffset, verticalBar->sizeHint().width(), contentHeight);
    UpdateVerticalRange();
}

void TControlWindow::resizeEvent(QResizeEvent* event)
{
    TInputWindowBase::resizeEvent(event);
    LimitContentHeight();
    if (!drawing)
        curve.Resize(SlotCount());
}

int32_t TControlWindow::SlotCount() const
{
    const int32_t resolution = Resolution();
    if (resolution <= 0 || zoom <= 0 || contentWidth <= 0)
        return 0;
    const int64_t slots = static_cast<int64_t>(contentWidth) * resolution / zoom;
    return static_cast<int32_t>(std::min<int64_t>(slots, std::numeric_limits<int32_t>::max()));
}

// The module is looked up at each use: reloading the module tables frees the old ones.
const ModuleInformation* TControlWindow::Module() const
{
    return trackHeader && modules ? modules(trackHeader->module) : nullptr;
}

ControlScale TControlWindow::Scale() const
{
    ControlScale scale;
    const ModuleInformation* module = Module();
    if (selectedControl >= 0 && selectedControl < 256 && module) {
        const VirtualControl& control = module->controls[static_cast<size_t>(selectedControl)];
        scale.valueMin = control.value_min;
        scale.valueMax = control.value_max;
        scale.valueOffset = control.value_offset;
    }
    return scale;
}

void TControlWindow::SetCurveInterval(int32_t interval) { curveInterval = std::max(1, interval); }

void TControlWindow::SelectControl(int32_t control)
{
    if (track == 0) {
        selectedControl = CC_TEMPO;
        controlSelector->setCurrentIndex(0);
    } else {
        const int index = std::clamp(control, -1, 255) + 1;
        if (index < controlSelector->count())
            controlSelector->setCurrentIndex(index);
        selectedControl = controlSelector->currentIndex() - 1;
    }
    InvalidateContent();
}

// The list follows the bound track's module; the entry index stays (the blank
// entry of a new pane becomes the velocities).
void TControlWindow::FillSelector()
{
    const int index = std::max(0, controlSelector->currentIndex());
    const ModuleInformation* module = Module();
    const QSignalBlocker block(controlSelector);
    controlSelector->clear();
    if (track == 0) {
        controlSelector->addItem(tr("Tempo"));
        controlSelector->setCurrentIndex(0);
        selectedControl = CC_TEMPO;
        return;
    }
    QStringList lines;
    lines.reserve(257);
    lines << tr("Velocity");
    for (int number = 0; number < 256; ++number) {
        const QString name = module
            ? QString::fromStdString(TextCodec::Cp932ToUtf8(module->controls[static_cast<size_t>(number)].name))
            : QString();
        lines << QString::asprintf("%3d ", number) + name;
    }
    controlSelector->addItems(lines);
    controlSelector->setCurrentIndex(std::min(index, controlSelector->count() - 1));
    selectedControl = controlSelector->currentIndex() - 1;
}

void TControlWindow::SetTrack(int32_t newTrack)
{
    TInputWindowBase::SetTrack(newTrack);
    FillSelector();
    InvalidateContent();
}

void TControlWindow::Notify(int code, int a, int b)
{
    TInputWindowBase::Notify(code, a, b);
    if (code == Notification::ModulesReloaded) {
        FillSelector(); // the names and ranges of the new tables
        InvalidateContent();
    }
}

void TControlWindow::InvalidateContent()
{
    // A drag keeps its curve: a scroll or an edit elsewhere must not drop it.
    if (!drawing)
        curve.Resize(SlotCount());
    TInputWindowBase::InvalidateContent();
}

// The value scale in the margin and its lines across the content, then the beat and measure lines.
void TControlWindow::PaintGrid(QPainter& painter)
{
    const ControlScale scale = Scale();
    if (scale.Drawable()) {
        painter.save();
        painter.setFont(paneFont);
        painter.setBackground(LightGrey);
        painter.setBackgroundMode(Qt::OpaqueMode);
        const int height = painter.fontMetrics().height();
        auto label = [&](int64_t value, int top) {
            const QString text = QString::number(value);
            const int x = -6 * static_cast<int>(text.size()) - 3;
            painter.setPen(Qt::black);
            painter.drawText(QRect(x, top, marginWidth, height), Qt::AlignLeft | Qt::AlignTop, text);
        };
        painter.setPen(LightGrey);
        for (int offset = 32; offset < 128; offset += 32)
            painter.drawLine(0, 127 - offset, contentWidth, 127 - offset);
        for (const ControlScale::ScaleLabel& entry : scale.Labels())
            label(entry.value, entry.top);
        painter.restore();
    }
    TInputWindowBase::PaintGrid(painter);
}

// The walk of the base (from the measure 8 quarter notes before the left
// edge's to the right edge, display filter applied), testing the shown
// control before the filter: most events of a track are of another kind.
void TControlWindow::PaintEvents(QPainter& painter)
{
    paintScale = Scale();
    lastX = lastY = -1;
    columnOpen = false;
    const int32_t resolution = Resolution();
    if (!paintScale.Drawable() || resolution <= 0 || zoom <= 0 || !events)
        return; // a control without a range has no graph
    painter.save();
    painter.setPen(QPen(Magenta, 2));
    {
        const TimeSignatureList& conductor = *Conductor();
        AutoLock lock(events->Lock());
        const int64_t measureStart = conductor.PositionToTicks(Position(leftEdge.measure, 0));
        const int64_t from = std::max<int64_t>(0, measureStart - 8 * static_cast<int64_t>(resolution));
        const int64_t right = leftEdgeTime + static_cast<int64_t>(contentWidth) * resolution / zoom;
        const int32_t count = events->Count();
        const int32_t control = selectedControl;
        const int32_t first = events->FirstIndexOfMeasure(conductor.TicksToPosition(from).measure);
        for (int32_t i = first < 0 ? count : first; i < count; ++i) {
            const Event* event = events->At(i);
            if (!event)
                continue;
            if (static_cast<int64_t>(event->time) >= right)
                break;
            const bool shown = control < 0 ? event->kind <= 127 : event->kind == EVENT_CC && event->number == control;
            if (!shown || (owner && !owner->FilterShows(*event)))
                continue;
            PaintEvent(painter, *event, TimeToX(event->time), EventSelected(i));
        }
    }
    FlushSticks(painter);
    if (selectedControl >= 0 && lastX != -1) {
        FlushColumn(painter);
        painter.setPen(QPen(Magenta, 2));
        painter.drawLine(lastX, lastY, contentWidth, lastY);
    }
    painter.restore();
}

// Each pixel of a column takes the colour of the last note that covers it:
// walking the notes backwards, a note paints only the rows above the taller
// notes drawn after it.
void TControlWindow::FlushSticks(QPainter& painter)
{
    for (int column = 0; column < 2; ++column) {
        int32_t covered = -1;
        for (auto note = sticks.rbegin(); note != sticks.rend(); ++note) {
            if (note->velocity <= covered)
                continue;
            painter.fillRect(QRect(stickX + column, 127 - note->velocity, 1, note->velocity - covered),
                column == 0 ? note->atX : note->atNextX);
            covered = note->velocity;
        }
    }
    sticks.clear();
}

void TControlWindow::FlushColumn(QPainter& painter)
{
    if (columnOpen && columnTop != columnBottom)
        painter.drawLine(lastX, columnTop, lastX, columnBottom);
    columnOpen = false;
}

// Control values: a step graph, horizontal from the last point, then vertical
// to the new value. The vertical steps of events that share a pixel column
// are drawn as one line over their extent (the same pixels).
void TControlWindow::PaintEvent(QPainter& painter, const Event& event, int32_t x, bool selected)
{
    if (selectedControl < 0) {
        if (event.kind > 127)
            return;
        const int32_t resolution = Resolution();
        const int32_t v = event.value;
        const int32_t width = static_cast<int32_t>(static_cast<int64_t>(event.gate) * zoom / resolution);
        const QColor stick = selected ? QColor(Qt::black) : Magenta;
        if (width <= 1) {
            // The whole note lies in columns x and x + 1: its gate line covers one
            // of them black. Notes of one column are drawn together.
            if (!sticks.empty() && x != stickX)
                FlushSticks(painter);
            stickX = x;
            sticks.push_back({v, width == 0 ? QColor(Qt::black) : stick, width == 0 ? stick : QColor(Qt::black)});
            return;
        }
        FlushSticks(painter);
        // Filled rectangles of one pixel draw the same lines without a pen change per note.
        painter.fillRect(QRect(x, 127 - v, 2, v + 1), stick);
        painter.fillRect(QRect(x + 2, 127 - v, width - 1, 1), Qt::black);
        painter.fillRect(QRect(x + width, 127 - v, 1, v + 1), Qt::black);
        return;
    }
    if (event.kind != EVENT_CC || event.number != selectedControl)
        return;
    const int32_t y = paintScale.Row(event.value);
    if (lastX == -1 && !columnOpen) {
        lastX = x;
        lastY = columnTop = columnBottom = y;
        columnOpen = true;
        return;
    }
    if (x == lastX) {
        columnTop = std::min(columnTop, y);
        columnBottom = std::max(columnBottom, y);
        lastY = y;
        return;
    }
    FlushColumn(painter);
    painter.drawLine(lastX, lastY, x, lastY);
    columnTop = std::min(lastY, y);
    columnBottom = std::max(lastY, y);
    columnOpen = true;
    lastX = x;
    lastY = y;
}

void TControlWindow::paintEvent(QPaintEvent* event)
{
    TInputWindowBase::paintEvent(event);
    if (!drawing)
        return;
    QPainter window(this);
    window.setClipRect(QRect(marginWidth, headerOffset, contentWidth, contentHeight));
    window.translate(ContentOrigin());
    PaintPreview(window);
}

// The drawn points in purple, each filled from the point before it down (or
// up) to the zero line. Rectangles sharing a pixel column are joined, so a
// curve of a million slots costs one fill per run of equal columns.
void TControlWindow::PaintPreview(QPainter& painter)
{
    const int32_t resolution = Resolution();
    if (resolution <= 0 || contentWidth <= 0)
        return;
    const int32_t zero = Scale().ZeroRow();
    const int32_t width = contentWidth;
    std::vector<int16_t> top(static_cast<size_t>(width), std::numeric_limits<int16_t>::max());
    std::vector<int16_t> bottom(static_cast<size_t>(width), std::numeric_limits<int16_t>::min());
    const std::vector<int8_t>& rows = curve.Rows();
    const int64_t shift = curve.Origin() - leftEdgeTime;
    bool havePrevious = false;
    int32_t previousX = 0;
    int32_t previousRow = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == ControlCurve::NoPoint)
            continue;
        const int64_t x = (shift + static_cast<int64_t>(i)) * zoom / resolution;
        if (havePrevious) {
            const int64_t from = std::max<int64_t>(0, previousX);
            const int64_t to = std::min<int64_t>(width - 1, x);
            const int16_t up = static_cast<int16_t>(std::min(previousRow, zero));
            const int16_t down = static_cast<int16_t>(std::max(previousRow, zero));
            for (int64_t c = from; c <= to; ++c) {
                top[static_cast<size_t>(c)] = std::min(top[static_cast<size_t>(c)], up);
                bottom[static_cast<size_t>(c)] = std::max(bottom[static_cast<size_t>(c)], down);
            }
        }
        havePrevious = true;
        previousX = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2));
        previousRow = rows[i];
    }
    for (int32_t c = 0; c < width;) {
        int32_t end = c + 1;
        while (end < width && top[static_cast<size_t>(end)] == top[static_cast<size_t>(c)]
            && bottom[static_cast<size_t>(end)] == bottom[static_cast<size_t>(c)])
            ++end;
        if (top[static_cast<size_t>(c)] <= bottom[static_cast<size_t>(c)])
            painter.fillRect(QRect(c, top[static_cast<size_t>(c)], end - c,
                                 bottom[static_cast<size_t>(c)] - top[static_cast<size_t>(c)] + 1),
                Purple);
        c = end;
    }
}

bool TControlWindow::HandlesCommand(int id) const
{
    return (id >= QuickButtonFirst && id < QuickButtonFirst + QuickButtonCount) || TInputWindowBase::HandlesCommand(id);
}

// A quick button chooses its control and gives the keys back to the track window.
void TControlWindow::DoCommand(int id)
{
    if (id < QuickButtonFirst || id >= QuickButtonFirst + QuickButtonCount) {
        TInputWindowBase::DoCommand(id);
        return;
    }
    SelectControl(QuickControl(id - QuickButtonFirst));
    if (owner)
        if (QWidget* window = owner->FocusWindow())
            window->setFocus(Qt::OtherFocusReason);
}

void TControlWindow::EnableCommand(int id, CommandEnabler& enabler)
{
    if (id >= QuickButtonFirst && id < QuickButtonFirst + QuickButtonCount)
        enabler.Enable(true);
    else
        TInputWindowBase::EnableCommand(id, enabler);
}

// Ranges and erasing act on the shown control (or the notes) alone.
void TControlWindow::RestrictMaskToRows(SelectionMask& mask, const EventList& list, int32_t, int32_t)
{
    const int32_t control = selectedControl;
    MarkEvents(mask, list, MaskMode::Narrow, [control](const Event& event) {
        return control < 0 ? event.kind <= 127 : event.kind == EVENT_CC && event.number == control;
    });
}

int32_t TControlWindow::DrawPress(const Position&, int32_t x, int32_t row, bool, bool)
{
    const int32_t slots = SlotCount();
    // A pane narrower than its margin has no slots; a control without a range has no rows.
    if (slots <= 0 || !Scale().Drawable() || !events) {
        drawing = false;
        return -1;
    }
    if (curve.Slots() != slots)
        curve.Resize(slots);
    const int32_t start = x < 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(x) * Resolution() / zoom);
    curve.Press(leftEdgeTime, start, row);
    drawing = true;
    return 0;
}

// Slots count from the left edge of the press, so a scroll during the drag
// (playback turning the page) neither drops nor shifts the curve.
void TControlWindow::DrawDrag(const Position&, int32_t x, int32_t row, bool buttonDown)
{
    if (!buttonDown || !drawing)
        return;
    const int64_t slot = static_cast<int64_t>(x) * Resolution() / zoom + (leftEdgeTime - curve.Origin());
    curve.Drag(static_cast<int32_t>(std::clamp<int64_t>(slot, -1, std::numeric_limits<int32_t>::max())), row,
        owner ? owner->CurveShape() : ControlCurve::Freehand, curveInterval);
    update(QRect(marginWidth, headerOffset, contentWidth, contentHeight));
}

// One undo record per release, also when nothing was drawn.
void TControlWindow::DrawRelease(const Position&, int32_t, int32_t)
{
    if (!drawing || !events)
        return;
    drawing = false;
    PrepareEdit();
    if (selectedControl < 0)
        curve.ApplyVelocities(*events, [this](const Event& event) { return !owner || owner->FilterShows(event); });
    else
        curve.ApplyControl(*events, static_cast<uint8_t>(selectedControl), Scale());
    curve.Resize(SlotCount());
    CommitEdit();
    InvalidateContent();
}

bool TControlWindow::CanAutoScroll() const { return !owner || owner->EditModeOf() != PaneOwner::Draw; }

void TControlWindow::MarginContextClick(int32_t)
{
    TCCSetting dialog(this, TCCSetting::TData {curveInterval});
    if (dialog.exec() == QDialog::Accepted)
        SetCurveInterval(dialog.Data().interval);
}
