#pragma once
#include <QDialog>
#include <cstdint>

#include "config/ModuleInformation.h"
#include "model/Position.h"

class QLineEdit;
class QListWidget;
class QValidator;

// "Control Change": the control number chosen from the module's 256 controls,
// the gate (the second parameter, for controls that name one) and the value in
// the control's display units. Both numbers are held to the control's range.
class TCCDialog : public QDialog {
    Q_OBJECT
public:
    struct TData {
        Position position;
        uint8_t number = 0;
        uint16_t gate = 0;
        uint16_t value = 0; // raw: display value + the control's value_offset
    };

    TCCDialog(QWidget* parent, const TData& data, const ModuleInformation::Controls& controls);
    const TData& Data() const { return data; }
    void accept() override;

    QListWidget* ControlList() const { return controlList; }
    QLineEdit* GateEdit() const { return gateEdit; }
    QLineEdit* GateName() const { return gateName; }
    QLineEdit* ValueEdit() const { return valueEdit; }
    QLineEdit* ValueName() const { return valueName; }
    QLineEdit* LocationEdit() const { return locationEdit; }

private:
    void ShowControl(int number);

    TData data;
    const ModuleInformation::Controls& controls;
    QLineEdit* locationEdit;
    QListWidget* controlList;
    QLineEdit* gateEdit;
    QLineEdit* gateName;
    QLineEdit* valueEdit;
    QLineEdit* valueName;
    QValidator* digits;
    QValidator* signedDigits;
};
