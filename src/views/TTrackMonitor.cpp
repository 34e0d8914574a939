#include "views/TTrackMonitor.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>

#include "app/TVardelApplication.h"
#include "resources/CommandIds.h"
#include "views/MonitorLayout.h"
#include "views/TPlayParameter.h"
#include "views/TTrackParameter.h"

TTrackMonitor::TTrackMonitor(MonitorSource source, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("演奏モニタ"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, MGadgetString::LightGrey);
    setPalette(palette);
    header = new TPlayParameter(source, this);
    rows = new TTrackParameter(source, this);
    rows->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    rows->setLineWidth(2);
    resize(sizeHint());
}

TTrackMonitor::~TTrackMonitor() = default;

QSize TTrackMonitor::sizeHint() const
{
    return QSize(MonitorLayout::ContentWidth + 28, RowsTop + MonitorLayout::RowHeight * 12 + 4);
}

void TTrackMonitor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    header->setGeometry(HeaderLeft, HeaderTop, std::max(0, width - HeaderLeft), MonitorLayout::HeaderHeight);
    rows->setGeometry(0, RowsTop, width, std::max(0, event->size().height() - RowsTop));
}

MonitorSource MonitorSourceOf(TVardelApplication& app)
{
    MonitorSource source;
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
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
    }
    return monitor;
}

void RegisterTrackMonitor(TVardelApplication& app)
{
    app.RegisterView(
        Cmd::ViewMonitor, QStringLiteral("演奏モニタ"), [&app](int) { return OpenTrackMonitor(app, nullptr); });
}
