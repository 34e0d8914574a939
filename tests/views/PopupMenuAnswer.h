#pragma once
// Answers the next pop-up menu the way a user would: waits until it is open,
// notes its items, then picks one with the keyboard (or presses Escape).
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

// Copies share what was seen; the waiting ends with the last copy, so a menu
// that never opened cannot be answered by a later test.
struct PopupMenuAnswer {
    struct Item {
        QString text;
        int command; // 0: separator
        bool enabled;
    };
    struct Seen {
        std::vector<Item> items;
        bool shown = false;
        QPoint at;
    };
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    std::vector<Item>& items = seen->items;
    bool& shown = seen->shown;
    QPoint& at = seen->at; // the menu's global top-left
    std::shared_ptr<QTimer> poll;

    // Before the event that pops the menu up; command 0 closes it without a choice.
    void Arm(int command)
    {
        poll = std::make_shared<QTimer>();
        poll->setInterval(5);
        QTimer* timer = poll.get();
        QObject::connect(timer, &QTimer::timeout, [seen = seen, timer, command] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer->stop();
            std::vector<Item>& items = seen->items;
            seen->shown = true;
            seen->at = menu->pos();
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
