/*
 * Declares a modal editor bound to a caller's entry, which it changes only when accepted.
 */
#pragma once
#include <QCoreApplication>
#include <QDialog>

#include "model/TimeSignature.h"

class QSpinBox;
class QComboBox;
class QLineEdit;

// The conductor entry dialog "Time/Key Signature": measure, time signature
// (numerator 1-8, denominator 1/2/4/8/16), key and marker text.
class TTimeSignatureDialog : public QDialog {
    // This supplies tr() with the class name as context without Q_OBJECT, so the class can declare
    // no signals or slots of its own.
    Q_DECLARE_TR_FUNCTIONS(TTimeSignatureDialog)

public:
    TTimeSignatureDialog(TimeSignature& entry, QWidget* parent = nullptr);
    void accept() override;

    // Longest marker text the edit field takes, in characters.
    static constexpr int MarkLimit = 63;
    static const int Denominators[5];

    QSpinBox* MeasureBox() const { return measureBox; }
    QComboBox* NumeratorBox() const { return numeratorBox; }
    QComboBox* DenominatorBox() const { return denominatorBox; }
    QComboBox* KeyBox() const { return keyBox; }
    QLineEdit* MarkEdit() const { return markEdit; }

private:
    // Not a copy: the entry must outlive the dialog.
    TimeSignature& entry;
    QSpinBox* measureBox;
    QComboBox* numeratorBox;
    QComboBox* denominatorBox;
    QComboBox* keyBox;
    QLineEdit* markEdit;
};
