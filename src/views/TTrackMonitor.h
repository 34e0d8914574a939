#pragma once
#include <QFrame>
#include <QWidget>

#include "views/MonitorSource.h"

class TPlayParameter;
class TTrackParameter;
class TVardelApplication;
class QMdiArea;

// The play monitor window ("演奏モニタ"): the header strip at the top and the
// rows of all 64 track slots below it, both as wide as the window.
class TTrackMonitor : public QWidget {
public:
    static constexpr int HeaderLeft = 2;
    static constexpr int HeaderTop = 2;
    static constexpr int RowsTop = 30;

    explicit TTrackMonitor(MonitorSource source, QWidget* parent = nullptr);
    ~TTrackMonitor() override;

    TPlayParameter* Header() const { return header; }
    TTrackParameter* Rows() const { return rows; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TPlayParameter* header = nullptr;
    TTrackParameter* rows = nullptr;
};

// What the monitor reads from in the running application.
MonitorSource MonitorSourceOf(TVardelApplication& app);
// A new play monitor window; put into `area` as an MDI child and shown when given.
QWidget* OpenTrackMonitor(TVardelApplication& app, QMdiArea* area);
// Registers the monitor as the view of the View menu's "演奏モニタ(&M)" (6003).
void RegisterTrackMonitor(TVardelApplication& app);
