#pragma once
#include <QDialog>
#include <QString>

#include "model/LumpChangeExpression.h"

class QLineEdit;
class QListWidget;

// "一括変更": which parameter of the selected events changes and an expression
// saying how ("*1.0", "+5", "50%", ...). OK with an expression that does not
// parse ends the dialog as cancelled.
class TLumpSettingDialog : public QDialog {
    Q_OBJECT
public:
    struct TData {
        LumpParameter parameter = LumpParameter::Value;
        QString expression = QString::fromLatin1(
            LumpChangeExpression::DefaultText.data(), static_cast<qsizetype>(LumpChangeExpression::DefaultText.size()));
        LumpChangeRequest request; // set on OK: what the expression asks for
    };

    TLumpSettingDialog(QWidget* parent, const TData& data);
    const TData& Data() const { return data; }
    void accept() override;

    QListWidget* ParameterList() const { return parameterList; }
    QLineEdit* ExpressionEdit() const { return expressionEdit; }

private:
    TData data;
    QListWidget* parameterList;
    QLineEdit* expressionEdit;
};
