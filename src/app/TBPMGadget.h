#pragma once
#include <QWidget>
#include <functional>

#include "app/DataManDispatcher.h"

// The main tool bar's tempo: "%03d" on the digit strip, compared on every
// played-events notification and redrawn on change.
class TBPMGadget : public QWidget, public DataManDispatcher {
public:
    using TempoSource = std::function<int()>;
    TBPMGadget(TempoSource source, QWidget* parent = nullptr);
    ~TBPMGadget() override;

    void Notify(int code, int a, int b) override;
    QString Text() const { return text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Refresh();
    TempoSource source;
    QString text;
};
