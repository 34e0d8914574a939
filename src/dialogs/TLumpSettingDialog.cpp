/*
 * Asks for one event parameter and a change expression, and turns both into a LumpChangeRequest.
 * The constructor shows the values of a private copy of the data, beside a list of the accepted
 * forms. accept() parses the expression and updates the copy only if that succeeds, so the caller
 * should read Data() only after an accepted result.
 */
#include "dialogs/TLumpSettingDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <array>

namespace {
// In the order of LumpParameter.
const std::array<const char*, 4> ParameterNames = {
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "Velocity/Value"),
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "Step"),
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "Gate"),
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "Note Number"),
};

// Help text only: these lines are shown as labels, and parsing is left to LumpChangeExpression.
const std::array<const char*, 6> ExpressionForms = {
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "n: 値をnにする"),
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "n%: 値をn%にする"),
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "*n: 値をn倍にする"),
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "/n: 値を1/nにする"),
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "+n: 値を+nする"),
    QT_TRANSLATE_NOOP("TLumpSettingDialog", "-n: 値を-nする"),
};
} // namespace

TLumpSettingDialog::TLumpSettingDialog(QWidget* parent, const TData& data) : QDialog(parent), data(data)
{
    setWindowTitle(tr("一括変更"));
    auto* layout = new QGridLayout(this);

    parameterList = new QListWidget(this);
    parameterList->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const char* name : ParameterNames)
        parameterList->addItem(tr(name));
    const int parameter = static_cast<int>(data.parameter);
    // A parameter outside the list falls back to the first line, so a row is current from the
    // start.
    parameterList->setCurrentRow(parameter >= 0 && parameter < static_cast<int>(ParameterNames.size()) ? parameter : 0);
    // Leaves room for five rows, one more than the four names. The names must already be in the
    // list, since an empty list has no row height to measure.
    parameterList->setMaximumHeight(parameterList->sizeHintForRow(0) * 5);
    layout->addWidget(parameterList, 0, 0, 2, 1, Qt::AlignTop);

    expressionEdit = new QLineEdit(data.expression, this);
    expressionEdit->setMaxLength(64);
    layout->addWidget(expressionEdit, 0, 1);

    auto* forms = new QGroupBox(this);
    auto* formsLayout = new QVBoxLayout(forms);
    for (const char* form : ExpressionForms)
        formsLayout->addWidget(new QLabel(tr(form), forms));
    layout->addWidget(forms, 1, 1);
    layout->setRowStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    expressionEdit->setFocus();
    // With the whole expression selected, typing replaces it at once.
    expressionEdit->selectAll();
}

// Nothing in data is written until the parse has succeeded, so a failed expression leaves the
// parameter, text and request as they were.
void TLumpSettingDialog::accept()
{
    const int row = parameterList->currentRow();
    // The row is cast straight to LumpParameter, which is why the names must follow the order of
    // the enum. No current row counts as row 0.
    const auto parameter = static_cast<LumpParameter>(row >= 0 ? row : 0);
    const std::optional<LumpChangeRequest> request
        = LumpChangeExpression::Parse(parameter, expressionEdit->text().toStdString());
    if (!request) {
        QDialog::reject(); // an expression that does not parse cancels
        return;
    }
    data.parameter = parameter;
    data.expression = expressionEdit->text();
    data.request = *request;
    QDialog::accept();
}
