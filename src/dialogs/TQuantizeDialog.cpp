/*
 * Asks for quantize settings and turns the chosen note length into a grid in ticks. Each edit of
 * the strength is parsed again, and the result switches the OK button and the message below the
 * field. accept() parses it once more and writes the data only when it is valid, so a refused or
 * cancelled dialog leaves the data as it was passed in.
 */
#include "dialogs/TQuantizeDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "model/QuantizeOperation.h"

TQuantizeDialog::TQuantizeDialog(QWidget* parent, const TData& data, int32_t resolution)
    : QDialog(parent), data(data), resolution(resolution)
{
    setWindowTitle(tr("Quantize"));
    auto* layout = new QFormLayout(this);

    resolutionBox = new QComboBox(this);
    for (const NoteLength& length : NoteLengthTable::Entries)
        resolutionBox->addItem(QCoreApplication::translate(NoteLengthTable::TranslationContext, length.name));
    // An index outside the table falls back to the sixteenth, and below an invalid strength falls
    // back to the maximum, so the dialog opens in a state that OK can accept.
    const bool known = data.lengthIndex >= 0 && data.lengthIndex < NoteLengthTable::Count;
    resolutionBox->setCurrentIndex(known ? data.lengthIndex : NoteLengthTable::Sixteenth);
    layout->addRow(tr("Resolution"), resolutionBox);

    adjustGateBox = new QCheckBox(tr("Adjust Gate time"), this);
    adjustGateBox->setChecked(data.adjustGate);
    layout->addRow(adjustGateBox);

    auto* strengthRow = new QHBoxLayout;
    const bool validStrength = IsQuantizeStrength(data.strength);
    strengthEdit = new QLineEdit(QString::number(validStrength ? data.strength : QuantizeStrengthMax), this);
    strengthEdit->setMaxLength(8);
    strengthRow->addWidget(strengthEdit);
    strengthRow->addWidget(new QLabel(tr("%"), this));
    layout->addRow(tr("Strength"), strengthRow);
    strengthMessage = new QLabel(tr("強さは0から100の整数で指定してください"), this);
    strengthMessage->setStyleSheet(QStringLiteral("color: #c00000"));
    layout->addRow(strengthMessage);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(strengthEdit, &QLineEdit::textChanged, this, &TQuantizeDialog::StrengthEdited);
    // The initial text was set before the connection, so the button and message need this first
    // call.
    StrengthEdited();
    resolutionBox->setFocus();
}

int32_t TQuantizeDialog::TypedStrength() const
{
    // Accepts one to three digits with blanks around them, which also keeps toInt() from
    // overflowing. " 75 " gives 75; an empty field, "-5" and "7.5" do not match and give -1; "101"
    // matches but fails the range check.
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,3})\\s*$"));
    const QRegularExpressionMatch match = digits.match(strengthEdit->text());
    if (!match.hasMatch())
        return -1;
    const int32_t strength = match.captured(1).toInt();
    return IsQuantizeStrength(strength) ? strength : -1;
}

void TQuantizeDialog::StrengthEdited()
{
    const bool valid = TypedStrength() >= 0;
    okButton->setEnabled(valid);
    strengthMessage->setVisible(!valid);
}

void TQuantizeDialog::accept()
{
    // OK is disabled meanwhile, but accept() may also come from elsewhere.
    const int32_t strength = TypedStrength();
    if (strength < 0) {
        strengthEdit->setFocus();
        strengthEdit->selectAll();
        return;
    }
    data.lengthIndex = resolutionBox->currentIndex();
    data.strength = strength;
    data.adjustGate = adjustGateBox->isChecked();
    // Uses the index stored just above. A length value of 12 at 480 ticks per quarter gives 480 *
    // 12 / 48 = 120 ticks.
    data.grid = NoteLengthTable::Ticks(data.lengthIndex, resolution);
    QDialog::accept();
}
