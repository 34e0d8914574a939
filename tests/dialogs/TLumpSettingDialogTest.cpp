/*
 * Checks the dialog that changes one parameter of many events at once: a list row picks the
 * parameter, and a typed expression such as "*1.0" or "+3" gives the operation and its operand. On
 * OK the expression is parsed into a LumpChangeRequest in Data(), next to the chosen parameter and
 * the text as typed. An expression that does not parse makes OK end the dialog as rejected, with
 * Data() left as it was handed in.
 */
#include "dialogs/TLumpSettingDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "ModalRun.h"

namespace {
QPushButton* Ok(QDialog& dialog) { return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok); }
} // namespace

TEST(LumpSettingDialog, OpensOnVelocityTimesOne)
{
    TLumpSettingDialog dialog(nullptr, TLumpSettingDialog::TData());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("一括変更"));
    QListWidget* list = dialog.ParameterList();
    // The rows stand for Value, Step, Gate and Key in this order, which the row numbers in the
    // tests below rely on.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Velocity/Value"));
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Note Number"));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(dialog.ExpressionEdit()->text(), QStringLiteral("*1.0"));
    ASSERT_EQ(RunModal(dialog, [&] { QTest::keyClick(dialog.ExpressionEdit(), Qt::Key_Return); }), QDialog::Accepted);
    // The extra parentheses keep the braced value together; without them the macro would split it
    // at its commas.
    EXPECT_EQ(dialog.Data().request, (LumpChangeRequest {LumpParameter::Value, LumpOperation::Multiply, 1.0}));
}

// The parameter is clicked in the list, the expression typed over the old one.
TEST(LumpSettingDialog, OkReturnsTheParameterAndTheParsedExpression)
{
    // The request is compared for accepted cases only, so the rejected rows leave it empty.
    struct Case {
        int row;
        const char* typed;
        int result;
        LumpChangeRequest request; // expected when accepted
    };
    // A leading sign picks the operation and a bare number sets the value. "/4" turns into
    // Multiply by 1 / 4 = 0.25, and "+-3" adds -3. The percent sign depends on the parameter:
    // "50%" on Gate is Multiply by 0.5, while "12.5%" on Value is Set to 12.5. Leading blanks are
    // skipped.
    const std::vector<Case> cases = {
        {2, "50%", QDialog::Accepted, {LumpParameter::Gate, LumpOperation::Multiply, 0.5}},
        {1, "-10", QDialog::Accepted, {LumpParameter::Step, LumpOperation::Add, -10}},
        {3, "+3", QDialog::Accepted, {LumpParameter::Key, LumpOperation::Add, 3}},
        {0, "+-3", QDialog::Accepted, {LumpParameter::Value, LumpOperation::Add, -3}},
        {0, "  64", QDialog::Accepted, {LumpParameter::Value, LumpOperation::Set, 64}},
        {0, "12.5%", QDialog::Accepted, {LumpParameter::Value, LumpOperation::Set, 12.5}},
        {2, "/4", QDialog::Accepted, {LumpParameter::Gate, LumpOperation::Multiply, 0.25}},
        // Expressions that do not parse end the dialog as cancelled.
        {0, "/0", QDialog::Rejected, {}},
        {0, ".5", QDialog::Rejected, {}},
        {0, "x2", QDialog::Rejected, {}},
        {0, "", QDialog::Rejected, {}},
        {0, "*", QDialog::Rejected, {}},
    };
    for (const Case& c : cases) {
        TLumpSettingDialog::TData data;
        // A known start text, so the rejected cases can tell that the typed one was not stored.
        data.expression = QStringLiteral("*1.0");
        TLumpSettingDialog dialog(nullptr, data);
        const int result = RunModal(dialog, [&] {
            ClickRow(dialog.ParameterList(), c.row);
            QLineEdit* edit = dialog.ExpressionEdit();
            edit->setFocus();
            // Selects and deletes the old text first. For the empty case nothing is typed
            // afterwards, so the edit is really empty at OK.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            TypeText(edit, QString::fromUtf8(c.typed));
            QTest::mouseClick(Ok(dialog), Qt::LeftButton);
        });
        EXPECT_EQ(result, c.result) << c.typed;
        if (c.result == QDialog::Accepted) {
            EXPECT_EQ(dialog.Data().request, c.request) << c.typed;
            EXPECT_EQ(dialog.Data().parameter, c.request.parameter) << c.typed;
            // The text is kept exactly as typed, leading blanks included, and not rebuilt from the
            // parsed number.
            EXPECT_EQ(dialog.Data().expression, QString::fromUtf8(c.typed)) << c.typed;
        } else {
            EXPECT_EQ(dialog.Data().expression, QStringLiteral("*1.0")) << c.typed;
            EXPECT_EQ(dialog.Data().parameter, LumpParameter::Value) << c.typed;
        }
    }
}

TEST(LumpSettingDialog, OpensOnTheParameterAndExpressionHandedIn)
{
    TLumpSettingDialog::TData data;
    // Gate is row 2, so one Down moves to row 3, Key. Return in the list then accepts, and the
    // untouched "+5" is parsed as Add 5.
    data.parameter = LumpParameter::Gate;
    data.expression = QStringLiteral("+5");
    TLumpSettingDialog dialog(nullptr, data);
    EXPECT_EQ(dialog.ParameterList()->currentRow(), 2);
    const int result = RunModal(dialog, [&] {
        QTest::keyClick(dialog.ParameterList(), Qt::Key_Down);
        QTest::keyClick(dialog.ParameterList(), Qt::Key_Return);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.Data().request, (LumpChangeRequest {LumpParameter::Key, LumpOperation::Add, 5}));
}
