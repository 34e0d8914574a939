/*
 * Asks for a single interval and refuses to close with OK until it is usable. accept() overrides
 * the dialog's own slot, so both the button and the Enter key go through its check, and the stored
 * interval changes only once that check has passed.
 */
#include "dialogs/TCCSetting.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TCCSetting::TCCSetting(QWidget* parent, const TData& data) : QDialog(parent), data(data)
{
    setObjectName(QString::number(DialogId));
    setWindowTitle(tr("コントロールウィンドウの設定"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    intervalEdit = new QLineEdit(QString::number(data.interval), this);
    intervalEdit->setObjectName(QString::number(IntervalId));
    form->addRow(tr("曲線/直線のインターバル"), intervalEdit);
    layout->addLayout(form);
    problem = new QLabel(this);
    problem->setStyleSheet(QStringLiteral("color: #c00000"));
    // Stays hidden, taking no room in the layout, until accept() first refuses an input.
    problem->hide();
    layout->addWidget(problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    intervalEdit->selectAll();
    intervalEdit->setFocus();
}

// An interval of 0 would leave the shapes without a step between their points.
void TCCSetting::accept()
{
    bool ok = false;
    // toInt needs the whole text to be a number: " 12 " gives 12 after trimming, while "", "12a"
    // and values too large for an int set ok to false.
    const int value = intervalEdit->text().trimmed().toInt(&ok, 10);
    if (!ok || value < 1) {
        problem->setText(tr("1 以上の整数を入力してください"));
        problem->show();
        intervalEdit->selectAll();
        intervalEdit->setFocus();
        return;
    }
    data.interval = value;
    QDialog::accept();
}
