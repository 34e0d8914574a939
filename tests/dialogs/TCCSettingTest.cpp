// The control pane's settings dialog: the interval of the drawn shapes, of 1 or more.
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "ModalRun.h"
#include "dialogs/TCCSetting.h"

namespace {
void ClickOk(QDialog& dialog)
{
    // Found by its role and not by its text, because the label of a standard button can vary with
    // style and language.
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}
} // namespace

TEST(TCCSetting, ShowsTheIntervalAndTakesOnlyWholeNumbersOfOneOrMore)
{
    TCCSetting dialog(nullptr, TCCSetting::TData {48});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("コントロールウィンドウの設定"));
    EXPECT_EQ(dialog.IntervalEdit()->objectName(), QStringLiteral("101"));
    bool labelled = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labelled = labelled || label->text() == QStringLiteral("曲線/直線のインターバル");
    EXPECT_TRUE(labelled);

    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.IntervalEdit()->text(), QStringLiteral("48"));
        // Refused: zero (it would divide by zero), negative, not a number, empty.
        for (const char* typed : {"0", "-5", "abc", "", "1.5"}) {
            // Adds the typed text to any failure message, which would otherwise not tell the
            // rounds of the loop apart.
            SCOPED_TRACE(typed);
            // The old text has to be deleted explicitly: for the empty input no key follows that
            // would replace the selection, and the previous text would be tested again.
            dialog.IntervalEdit()->selectAll();
            QTest::keyClick(dialog.IntervalEdit(), Qt::Key_Delete);
            QTest::keyClicks(dialog.IntervalEdit(), QString::fromLatin1(typed));
            ClickOk(dialog);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.Problem()->isVisibleTo(&dialog));
        }
        // None of the refused inputs may have reached the data, so it still holds the 48 the
        // dialog was opened with.
        EXPECT_EQ(dialog.Data().interval, 48);
        dialog.IntervalEdit()->selectAll();
        QTest::keyClicks(dialog.IntervalEdit(), QStringLiteral("96"));
        ClickOk(dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Data takes the new interval once OK accepts it.
    EXPECT_EQ(dialog.Data().interval, 96);
}
