/*
 * Lays out one tool button per command id and lets the parent widget, seen as a CommandTarget,
 * decide which are enabled and carry them out. States are read again when the bar is shown and
 * after each click.
 */
#include "views/TGadgetWindowToP.h"

#include <QIcon>
#include <QToolButton>

#include "app/CommandTarget.h"
#include "resources/CommandTable.h"

TGadgetWindowToP::TGadgetWindowToP(QWidget* parent, std::vector<int> commandList)
    : QWidget(parent), commands(std::move(commandList))
{
    setAutoFillBackground(true);
    int x = 2;
    for (int command : commands) {
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(QString::fromStdString(IconPath(command))));
        button->setIconSize(QSize(20, 10));
        button->setGeometry(x, 2, 22, 20);
        // Keeps a click from taking the keyboard focus away from the pane.
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("command", command);
        button->setToolTip(command == 10210 ? tr("行を高く") : tr("行を低く"));
        connect(button, &QToolButton::clicked, this, [this, command] { Run(command); });
        buttons.push_back(button);
        x += 23;
    }
}

QToolButton* TGadgetWindowToP::Button(int command) const
{
    // Both vectors are filled in the same order, so an index into one fits the other.
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i] == command)
            return buttons[i];
    return nullptr;
}

void TGadgetWindowToP::UpdateButtons()
{
    auto* target = dynamic_cast<CommandTarget*>(parentWidget());
    for (size_t i = 0; i < commands.size(); ++i) {
        CommandEnabler enabler;
        enabler.id = commands[i];
        // Without a target that handles the command the button stays grey; otherwise EnableCommand
        // has the last word.
        enabler.enabled = target && target->HandlesCommand(commands[i]);
        if (enabler.enabled)
            target->EnableCommand(commands[i], enabler);
        buttons[i]->setEnabled(enabler.enabled);
    }
}

void TGadgetWindowToP::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateButtons();
}

void TGadgetWindowToP::Run(int command)
{
    if (auto* target = dynamic_cast<CommandTarget*>(parentWidget()); target && target->HandlesCommand(command)) {
        CommandEnabler enabler;
        enabler.id = command;
        target->EnableCommand(command, enabler);
        if (enabler.enabled)
            target->DoCommand(command);
    }
    // The command may have reached a limit, so the states are refreshed.
    UpdateButtons();
}
