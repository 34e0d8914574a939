#pragma once
#include <QWidget>
#include <functional>

#include "app/DataManDispatcher.h"

// The main tool bar's play position: "%04d:%04d" (measure, tick) on the digit
// strip, compared on every play position notification and redrawn on change.
class TLocationGadget : public QWidget, public DataManDispatcher {
public:
    using PositionSource = std::function<void(int& measure, int& tick)>;
    TLocationGadget(PositionSource source, QWidget* parent = nullptr);
    ~TLocationGadget() override;

    void Notify(int code, int a, int b) override;
    QString Text() const { return text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Refresh();
    PositionSource source;
    QString text;
};
