#pragma once
#include <QObject>

class TVardelApplication;

// Looks at every key message of the program before it is dispatched and hands
// the application-wide keys to the application; every message then goes on as usual.
class AppMessageFilter : public QObject {
public:
    explicit AppMessageFilter(TVardelApplication& application) : application(application) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TVardelApplication& application;
};
