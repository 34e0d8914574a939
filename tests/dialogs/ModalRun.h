#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

// Runs the dialog with exec(), as its callers do, and drives it from inside its
// modal loop with `drive` (real key and mouse events). A dialog the driver left
// open is rejected, so a failing test cannot hang; the result says whether it
// was left open (-1).
inline int RunModal(QDialog& dialog, const std::function<void()>& drive)
{
    bool leftOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        drive();
        if (dialog.isVisible()) {
            leftOpen = true;
            dialog.reject();
        }
    });
    const int result = dialog.exec();
    return leftOpen ? -1 : result;
}

// A click on the check box's indicator (the middle of a stretched box may lie
// beyond its label, where a click does nothing).
inline void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

inline void ClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Types text key by key; characters beyond ASCII (full-width digits) come as
// key events carrying only their text, as an input method delivers them.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClicks(widget, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}
