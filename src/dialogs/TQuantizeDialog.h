#pragma once
#include <QDialog>
#include <cstdint>

#include "model/NoteLengthTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Quantize": the grid as a note length, the strength in percent (0-100) and
// whether gates are adjusted. OK is refused while the strength is not a whole
// number from 0 to 100.
class TQuantizeDialog : public QDialog {
    Q_OBJECT
public:
    struct TData {
        int32_t lengthIndex = NoteLengthTable::Sixteenth; // entry of the note-length table
        int32_t strength = 100;                           // percent, 0-100
        bool adjustGate = false;
        int32_t grid = 0; // set on OK: resolution * value / 48 ticks of the chosen length
    };

    // resolution: ticks per quarter note of the song, for the grid in ticks.
    TQuantizeDialog(QWidget* parent, const TData& data, int32_t resolution);
    const TData& Data() const { return data; }
    void accept() override;

    // The strength typed, or -1 when it is not a whole number from 0 to 100.
    int32_t TypedStrength() const;

    QComboBox* ResolutionBox() const { return resolutionBox; }
    QCheckBox* AdjustGateBox() const { return adjustGateBox; }
    QLineEdit* StrengthEdit() const { return strengthEdit; }
    QLabel* StrengthMessage() const { return strengthMessage; }
    QPushButton* OkButton() const { return okButton; }

private:
    void StrengthEdited();

    TData data;
    int32_t resolution;
    QComboBox* resolutionBox;
    QCheckBox* adjustGateBox;
    QLineEdit* strengthEdit;
    QLabel* strengthMessage;
    QPushButton* okButton;
};
