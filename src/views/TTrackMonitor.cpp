/*
 * Puts a fixed header above a pane of track rows and lets both scroll sideways together when the
 * window is narrower than their columns. Both sit in one content widget inside a scroll area, and
 * that widget places them again through a callback at each resize. Both are given the same
 * MonitorSource. Wheel events over them pass through this class first, which keeps the sideways
 * ones and lets the rest through.
 */
#include "views/TTrackMonitor.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <functional>

#include "app/TVardelApplication.h"
#include "resources/CommandIds.h"
#include "views/MonitorLayout.h"
#include "views/TPlayParameter.h"
#include "views/TTrackParameter.h"

namespace {
// Lays the header and the rows out over its whole width.
class MonitorContent : public QWidget {
public:
    std::function<void(QSize)> layOut;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The callback is set only after the header and rows exist, so a resize before that has
        // nothing to place.
        if (layOut)
            layOut(event->size());
    }
};
} // namespace

TTrackMonitor::TTrackMonitor(MonitorSource source, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QCoreApplication::translate("TTrackMonitor", "Monitor"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, MGadgetString::LightGrey);
    setPalette(palette);
    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the viewport's size but not below its minimum width; only then does the
    // sideways bar appear. Vertical scrolling is left to the rows, so the header stays in view.
    scroll->setWidgetResizable(true);
    auto* content = new MonitorContent;
    content->setMinimumWidth(MinimumContentWidth);
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    header = new TPlayParameter(source, content);
    rows = new TTrackParameter(source, content);
    rows->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    rows->setLineWidth(2);
    content->layOut = [this](QSize size) {
        header->setGeometry(HeaderLeft, HeaderTop, std::max(0, size.width() - HeaderLeft), MonitorLayout::HeaderHeight);
        rows->setGeometry(0, RowsTop, size.width(), std::max(0, size.height() - RowsTop));
    };
    scroll->setWidget(content);
    header->installEventFilter(this);
    rows->installEventFilter(this);
    resize(sizeHint());
}

TTrackMonitor::~TTrackMonitor() = default;

QSize TTrackMonitor::sizeHint() const
{
    // Room for twelve rows; the extra 4 matches the rows' frame line of 2 above and below.
    return QSize(MinimumContentWidth, RowsTop + MonitorLayout::RowHeight * 12 + 4);
}

bool TTrackMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // The columns (keyboards, gauges, chord names) are wider than a default or
    // tiled window: Shift+wheel or a sideways wheel over them scrolls sideways;
    // the plain wheel goes on to the rows, which scroll up and down.
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        const int sideways = delta.x() != 0 ? delta.x() : (wheel->modifiers() & Qt::ShiftModifier ? delta.y() : 0);
        if (sideways != 0) {
            QScrollBar* bar = scroll->horizontalScrollBar();
            // One wheel notch is 120 units and moves three single steps: with a singleStep of 20,
            // a delta of 120 lowers the value by 60. setValue keeps the result within the bar's
            // range.
            bar->setValue(bar->value() - sideways * bar->singleStep() * 3 / 120);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TTrackMonitor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scroll->setGeometry(QRect(QPoint(0, 0), event->size()));
}

MonitorSource MonitorSourceOf(TVardelApplication& app)
{
    MonitorSource source;
    // The engine is asked for at each call instead of being stored, so a replaced engine is picked
    // up. The other two are plain pointers into the application, which must outlive the source.
    source.engine = [&app] { return app.Engine(); };
    source.modules = &app.moduleManager;
    source.settings = &app.settings;
    return source;
}

QWidget* OpenTrackMonitor(TVardelApplication& app, QMdiArea* area)
{
    auto* monitor = new TTrackMonitor(MonitorSourceOf(app));
    if (area) {
        QMdiSubWindow* child = area->addSubWindow(monitor);
        // Closing the child deletes it together with the monitor it holds. Without an area the
        // monitor is returned with no parent and not shown, and the caller takes charge of it.
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
    }
    return monitor;
}

void RegisterTrackMonitor(TVardelApplication& app)
{
    app.RegisterView(Cmd::ViewMonitor, QCoreApplication::translate("TTrackMonitor", "Monitor"),
        [&app](int) { return OpenTrackMonitor(app, nullptr); });
}
