#pragma once
#include <QCoreApplication>
#include "dialogs/TPropertySheet.h"

class QCheckBox;

// The settings page "Monitor": the option "No fullcolor animation".
class TMonitorDialog : public TPropertyPage {
    Q_DECLARE_TR_FUNCTIONS(TMonitorDialog)

public:
    struct TData {
        int noanime = 0; // nonzero = ticked
    };
    TMonitorDialog(TData& data, QWidget* parent = nullptr);
    void Store() override;
    QCheckBox* NoAnimation() const { return noAnimation; }

private:
    TData& data;
    QCheckBox* noAnimation;
};
