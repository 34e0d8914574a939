#pragma once
#include <QDialog>
#include <QStringList>

class QLabel;

// The modeless opening dialog shown while the program starts: the version line,
// the icon and one status text announcing each start-up step. After the last
// step it closes itself three seconds later; start-up does not wait for that.
class TOpeningDialog : public QDialog {
public:
    static constexpr int CloseDelayMs = 3000;

    explicit TOpeningDialog(QWidget* owner);
    // Shows the step's text and lets it paint before the step runs.
    void Announce(const QString& text);
    // "Complete." and the timer that closes the dialog.
    void Complete();

    QString StatusText() const;
    // Every text shown, in order.
    const QStringList& Steps() const { return steps; }

private:
    QLabel* status; // control 101
    QStringList steps;
};
