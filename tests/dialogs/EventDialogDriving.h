#pragma once
// Helpers for driving the event edit dialogs with real key and mouse events.
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QtTest/QTest>

#include "ModalRun.h"

// The dialog's push button with that text (null when there is none).
inline QAbstractButton* ButtonNamed(QDialog& dialog, const QString& text)
{
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

inline void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the edit's text by typing: select all, then the keys.
inline void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, text);
}
