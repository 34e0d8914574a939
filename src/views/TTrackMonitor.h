#pragma once
#include <QFrame>
#include <QWidget>

#include "views/MonitorLayout.h"
#include "views/MonitorSource.h"

class TPlayParameter;
class TTrackParameter;
class TVardelApplication;
class QMdiArea;
class QScrollArea;

// The play monitor window (the MDI child "Monitor"): the header strip at the
// top and the rows of all 64 track slots below it, both as wide as the window
// but never narrower than their columns; a narrower window scrolls sideways.
class TTrackMonitor : public QWidget {
public:
    static constexpr int HeaderLeft = 2;
    static constexpr int HeaderTop = 2;
    static constexpr int RowsTop = 30;
    static constexpr int MinimumContentWidth = MonitorLayout::ContentWidth + 28;

    explicit TTrackMonitor(MonitorSource source, QWidget* parent = nullptr);
    ~TTrackMonitor() override;

    TPlayParameter* Header() const { return header; }
    TTrackParameter* Rows() const { return rows; }
    QScrollArea* Scroll() const { return scroll; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* scroll = nullptr;
    TPlayParameter* header = nullptr;
    TTrackParameter* rows = nullptr;
};

// What the monitor reads from in the running application.
MonitorSource MonitorSourceOf(TVardelApplication& app);
// A new play monitor window; put into `area` as an MDI child and shown when given.
QWidget* OpenTrackMonitor(TVardelApplication& app, QMdiArea* area);
// Registers the monitor as the view of the View menu's "演奏モニタ(&M)" (6003).
void RegisterTrackMonitor(TVardelApplication& app);
