#pragma once
#include <QWidget>
#include <vector>

class QToolButton;

// A small button bar whose commands and enable-state queries go to its parent
// window (a pane) rather than along the main frame's route. The panes' corner
// bar holds the taller-rows and shorter-rows buttons.
class TGadgetWindowToP : public QWidget {
    Q_OBJECT

public:
    explicit TGadgetWindowToP(QWidget* parent, std::vector<int> commands = {10210, 10211});

    QToolButton* Button(int command) const;
    // Enabled states from the parent's enabling.
    void UpdateButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Run(int command);
    std::vector<int> commands;
    std::vector<QToolButton*> buttons;
};
