#pragma once
// Pointer gestures for the pane tests: presses, moves with the button held and
// releases as QTest delivers them, plus hover moves without a button.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <initializer_list>

namespace PaneDrivers {
// Press at from, move through every point of path with the left button held, release at the last point.
inline void Drag(QWidget* widget, QPoint from, std::initializer_list<QPoint> path,
    Qt::KeyboardModifiers pressModifiers = Qt::NoModifier, Qt::KeyboardModifiers releaseModifiers = Qt::NoModifier)
{
    QTest::mousePress(widget, Qt::LeftButton, pressModifiers, from);
    QPoint last = from;
    for (const QPoint& point : path) {
        QTest::mouseMove(widget, point);
        last = point;
    }
    QTest::mouseRelease(widget, Qt::LeftButton, releaseModifiers, last);
}

// A pointer move with no button down (QTest's own move only places the cursor then).
inline void Hover(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &move);
}

// A double click as the window system delivers it: press, release, double click, release.
inline void DoubleClick(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(widget, Qt::LeftButton, modifiers, point);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, point);
    QTest::mouseDClick(widget, Qt::LeftButton, modifiers, point);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, point);
}
} // namespace PaneDrivers
