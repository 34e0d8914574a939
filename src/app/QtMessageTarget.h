#pragma once
#include <QEvent>
#include <QObject>

#include "base/MessageTarget.h"

// A window message posted from the timer or input thread, delivered on the
// user interface thread as a Qt event.
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    WindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam)
    {
    }
    const uint32_t message;
    const uintptr_t wParam;
    const intptr_t lParam;
};

// Posts window messages to a QObject of the user interface thread. Post never
// blocks and is safe from any thread (QCoreApplication::postEvent); the receiver
// must outlive every thread that may still post.
class QtMessageTarget : public MessageTarget {
public:
    explicit QtMessageTarget(QObject* receiver) : receiver(receiver) {}
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    QObject* receiver;
};
