/*
 * Lets the user pick a control number and edit its gate and value within that control's limits.
 * The list row is the control number, and ShowControl adapts the names, enabled state and
 * validator to the chosen row. The typed numbers stay as they are when the row changes. Only
 * accept() reads the fields and writes them to the data, so after Cancel Data() still returns the
 * opening values.
 */
#include "dialogs/TCCDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/TextCodec.h"
#include "dialogs/EventFields.h"

namespace {
// The module's names are CP932 bytes, while fromStdString expects UTF-8, so they are converted
// first.
QString FromCp932(const std::string& bytes) { return QString::fromStdString(TextCodec::Cp932ToUtf8(bytes)); }
} // namespace

// The controls are kept by reference and must outlive the dialog.
TCCDialog::TCCDialog(QWidget* parent, const TData& data, const ModuleInformation::Controls& controls)
    : QDialog(parent), data(data), controls(controls)
{
    setWindowTitle(tr("Control Change"));
    setFont(EventFields::DialogFont());
    auto* layout = new QVBoxLayout(this);
    locationEdit = EventFields::AddLocation(this, layout, data.position);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("CC#"), this), 0, 0);
    controlList = new QListWidget(this);
    for (int number = 0; number < static_cast<int>(controls.size()); ++number)
        controlList->addItem(
            QStringLiteral("%1 %2").arg(number).arg(FromCp932(controls[static_cast<size_t>(number)].name)));
    // Twelve rows high; it needs the items in place, as the height is taken from row 0.
    controlList->setMinimumHeight(controlList->sizeHintForRow(0) * 12);
    controlList->setMinimumWidth(220);
    grid->addWidget(controlList, 1, 0, 5, 1);

    grid->addWidget(new QLabel(tr("gate"), this), 1, 1);
    gateEdit = new QLineEdit(QString::number(data.gate), this);
    // Both validators are made once and owned by the dialog, because setValidator does not take
    // ownership and ShowControl swaps between them.
    digits = EventFields::Digits(this);
    signedDigits = EventFields::Digits(this, true);
    gateEdit->setValidator(digits);
    gateName = new QLineEdit(this);
    gateName->setReadOnly(true);
    grid->addWidget(gateEdit, 2, 1);
    grid->addWidget(gateName, 2, 2);

    grid->addWidget(new QLabel(tr("value"), this), 3, 1);
    const VirtualControl& opened = controls[data.number];
    // Shows the value in display units: with an offset of 64, a raw 74 appears as 10, and accept()
    // adds the 64 again.
    valueEdit = new QLineEdit(QString::number(int64_t {data.value} - opened.value_offset), this);
    valueName = new QLineEdit(this);
    valueName->setReadOnly(true);
    grid->addWidget(valueEdit, 4, 1);
    grid->addWidget(valueName, 4, 2);
    grid->setRowStretch(5, 1);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    controlList->setCurrentRow(data.number);
    // Called directly because the row was set before the signal below is connected.
    ShowControl(data.number);
    connect(controlList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ShowControl(row);
    });
    controlList->setFocus();
}

void TCCDialog::ShowControl(int number)
{
    const VirtualControl& control = controls[static_cast<size_t>(number)];
    gateName->setText(FromCp932(control.gate_name));
    valueName->setText(FromCp932(control.value_name));
    // A control without a gate name has no gate to edit, and one whose value is -1 has no value to
    // edit.
    gateEdit->setEnabled(!control.gate_name.empty());
    valueEdit->setEnabled(control.value != -1);
    // A minus sign only where the control's values go below zero.
    valueEdit->setValidator(control.value_min < 0 ? signedDigits : digits);
}

void TCCDialog::accept()
{
    const int row = controlList->currentRow();
    // With no row chosen the dialog stays open and the data is unchanged.
    if (row < 0)
        return;
    const VirtualControl& control = controls[static_cast<size_t>(row)];
    data.number = static_cast<uint8_t>(row);
    // A disabled field has nothing to say for the chosen control: its number stays.
    if (valueEdit->isEnabled()) {
        // The limits are in display units, so clamping comes before the offset is added. They are
        // sorted first because std::clamp needs the lower bound first.
        const int64_t shown = std::clamp<int64_t>(EventFields::LeadingNumber(valueEdit->text()),
            std::min(control.value_min, control.value_max), std::max(control.value_min, control.value_max));
        data.value = static_cast<uint16_t>(std::clamp<int64_t>(shown + control.value_offset, 0, 65535));
    }
    if (gateEdit->isEnabled()) {
        // The gate field holds the raw number, so here the limits are shifted instead of the
        // input. With limits 1 to 16 and an offset of -1, the allowed range is 0 to 15, and a
        // typed 20 becomes 15.
        const int64_t low = int64_t {control.gate_min} + control.gate_offset;
        const int64_t high = int64_t {control.gate_max} + control.gate_offset;
        const int64_t gate = std::clamp<int64_t>(
            EventFields::LeadingNumber(gateEdit->text()), std::min(low, high), std::max(low, high));
        data.gate = static_cast<uint16_t>(std::clamp<int64_t>(gate, 0, EventFields::MaxGate));
    }
    QDialog::accept();
}
