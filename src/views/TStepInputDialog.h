#pragma once
#include <QDialog>

#include "model/Position.h"

class MessageTarget;
class QComboBox;
class QLineEdit;
class QPushButton;

// The small "Step Recording" tool window of a track window: the step (one of
// the note lengths) and the duration as a percentage of it, the cursor
// location, and buttons that move the cursor. Back and Advance post UM_STEP
// (-2, 0) and (-3, 0) to the track window; the chords are captured and
// inserted there.
class TStepInputDialog : public QDialog {
    Q_OBJECT

public:
    enum Id { LocationId = 101, StepId = 102, DurationId = 103, BackId = 104, AdvanceId = 105, CloseId = 1 };

    TStepInputDialog(MessageTarget& window, QWidget* parent);

    // The step in ticks at the resolution: resolution * value / 48 of the chosen length.
    int32_t StepTicks(int32_t resolution) const;
    // The gate of a step: step * Duration / 100; text that is not a number and
    // a negative Duration count as 0, and the gate holds at 65535.
    static int32_t GateTicks(int32_t step, const QString& duration);
    int32_t GateTicks(int32_t step) const;
    void ShowLocation(const Position& position);

    QComboBox* StepList() const { return stepList; }
    QLineEdit* DurationField() const { return durationField; }
    QLineEdit* LocationField() const { return locationField; }
    QPushButton* Button(int id) const;

private:
    MessageTarget& window;
    QComboBox* stepList = nullptr;
    QLineEdit* durationField = nullptr;
    QLineEdit* locationField = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* advanceButton = nullptr;
    QPushButton* closeButton = nullptr;
};
