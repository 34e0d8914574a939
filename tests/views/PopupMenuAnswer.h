#pragma once
// Answers the next pop-up menu the way a user would: waits until it is open,
// notes its items, then picks one with the keyboard (or presses Escape).
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <vector>

struct PopupMenuAnswer {
    struct Item {
        QString text;
        int command; // 0: separator
        bool enabled;
    };
    std::vector<Item> items;
    bool shown = false;
    QPoint at; // the menu's global top-left

    // Before the event that pops the menu up; command 0 closes it without a choice.
    void Arm(int command)
    {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [this, poll, command] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll->stop();
            poll->deleteLater();
            shown = true;
            at = menu->pos();
            items.clear();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                items.push_back(
                    {action->text(), action->isSeparator() ? 0 : action->data().toInt(), action->isEnabled()});
                if (command != 0 && !action->isSeparator() && action->data().toInt() == command)
                    chosen = action;
            }
            if (chosen && chosen->isEnabled()) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        poll->start();
    }
    bool Enabled(int command) const
    {
        for (const Item& item : items)
            if (item.command == command)
                return item.enabled;
        return false;
    }
};
