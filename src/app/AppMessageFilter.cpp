#include "app/AppMessageFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/TVardelApplication.h"

bool AppMessageFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // A key goes first to the focused window and then, unless accepted, to each
    // of its parents, passing this filter every time: only the first delivery
    // counts, so a key acts once.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!widget || (focus ? widget != focus : !widget->isWindow()))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat() && event->type() == QEvent::KeyRelease)
        return false;
    TVardelApplication::AppKey which = TVardelApplication::AppKey::Other;
    switch (key->key()) {
    case Qt::Key_F9:
        which = TVardelApplication::AppKey::F9;
        break;
    case Qt::Key_F11:
        which = TVardelApplication::AppKey::F11;
        break;
    case Qt::Key_F12:
        which = TVardelApplication::AppKey::F12;
        break;
    case Qt::Key_A:
        which = TVardelApplication::AppKey::A;
        break;
    default:
        return false;
    }
    Qt::KeyboardModifiers held = key->modifiers();
    int modifiers
        = (held & Qt::ShiftModifier ? 1 : 0) | (held & Qt::ControlModifier ? 2 : 0) | (held & Qt::AltModifier ? 4 : 0);
    application.ProcessAppKey(which, modifiers, event->type() == QEvent::KeyPress, widget);
    return false;
}
