#include "app/QtMessageTarget.h"

#include <QCoreApplication>

QEvent::Type WindowMessageEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void QtMessageTarget::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
}
