/*
 * Builds a one-field modal dialog for a message value: a list when the group names its values,
 * otherwise a number box. The caller's value is the starting point and is overwritten only after
 * OK.
 */
#include "SysExEditDialog.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

bool EditSysExValue(void* parentWindow, const SysExMessages::Group& group, uint32_t& value)
{
    // Widgets need a QApplication; with a plain QCoreApplication, or none, the edit counts as
    // cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QDialog dialog(static_cast<QWidget*>(parentWindow));
    dialog.setWindowTitle(QString::fromUtf8(group.name));
    // The layout and the widgets belong to the dialog and are destroyed with it on return, so
    // nothing is deleted by hand.
    auto* layout = new QFormLayout(&dialog);
    QComboBox* types = nullptr;
    QSpinBox* number = nullptr;
    if (group.valueNames) {
        types = new QComboBox(&dialog);
        // The name list ends with a null pointer, and a name's position is its value.
        for (int i = 0; group.valueNames[i]; ++i)
            types->addItem(QString::fromUtf8(group.valueNames[i]));
        types->setCurrentIndex(static_cast<int>(value));
        layout->addRow(QCoreApplication::translate("SysExEditDialog", "種類"), types);
    } else {
        number = new QSpinBox(&dialog);
        number->setRange(static_cast<int>(group.minValue), static_cast<int>(group.maxValue));
        number->setValue(static_cast<int>(value));
        layout->addRow(QCoreApplication::translate("SysExEditDialog", "値"), number);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Exactly one of types and number was created, so types also tells which one to read.
    value = static_cast<uint32_t>(types ? types->currentIndex() : number->value());
    return true;
}
