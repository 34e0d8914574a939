/*
 * Shows one option as a check box and writes it back as 0 or 1 in Store().
 */
#include "dialogs/TMonitorDialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

TMonitorDialog::TMonitorDialog(TData& data, QWidget* parent) : TPropertyPage(parent), data(data)
{
    auto* layout = new QVBoxLayout(this);
    noAnimation = new QCheckBox(tr("No fullcolor animation"), this);
    noAnimation->setChecked(data.noanime != 0);
    layout->addWidget(noAnimation);
    layout->addStretch();
    // Connected after the box is set, so loading the setting does not call Changed().
    connect(noAnimation, &QCheckBox::toggled, this, [this] { Changed(); });
}

void TMonitorDialog::Store() { data.noanime = noAnimation->isChecked() ? 1 : 0; }
