/*
 * Works the quantize dialog with key presses and mouse clicks and checks what Data() holds
 * afterwards. A test builds the dialog from a TData and a song resolution, hands RunModal a lambda
 * that acts while the dialog is open, then compares the returned result and the data. The length
 * is chosen by counted steps on the list, the strength by retyping its text. A run can end in
 * three ways: accepted, cancelled, or refused, where OK leaves the dialog open and RunModal gives
 * -1.
 */
#include "dialogs/TQuantizeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "ModalRun.h"

namespace {
// Ctrl+A and Delete clear the old value first. Without them the typed digits could join the 100
// that is already there, and an empty `text` would not leave the edit empty.
void TypeStrength(TQuantizeDialog& dialog, const QString& text)
{
    QLineEdit* edit = dialog.StrengthEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, text);
}

void PressKeys(QWidget* widget, Qt::Key key, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(widget, key);
}

// Needs a QDialogButtonBox in the dialog: findChild gives null when there is none, and the result
// is used at once.
QPushButton* Cancel(TQuantizeDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
}
} // namespace

TEST(QuantizeDialog, OpensOnSixteenthsFullStrengthWithoutGateAdjust)
{
    // A default TData opens on row 11, the sixteenth note, and the step counts of the next test
    // start from there.
    TQuantizeDialog dialog(nullptr, TQuantizeDialog::TData(), 480);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quantize"));
    ASSERT_EQ(dialog.ResolutionBox()->count(), 16);
    EXPECT_EQ(dialog.ResolutionBox()->itemText(0), QStringLiteral("L1 全音符"));
    EXPECT_EQ(dialog.ResolutionBox()->itemText(5), QStringLiteral("L4 ４分音符")); // full-width 4
    EXPECT_EQ(dialog.ResolutionBox()->itemText(15), QStringLiteral("L48 3連32分音符"));
    EXPECT_EQ(dialog.ResolutionBox()->currentText(), QStringLiteral("L16 16分音符"));
    EXPECT_FALSE(dialog.AdjustGateBox()->isChecked());
    EXPECT_EQ(dialog.StrengthEdit()->text(), QStringLiteral("100"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());

    ASSERT_EQ(RunModal(dialog, [&] { QTest::mouseClick(dialog.OkButton(), Qt::LeftButton); }), QDialog::Accepted);
    // The resolution is the length of a quarter note in ticks, so a sixteenth is 480 / 4 = 120.
    EXPECT_EQ(dialog.Data().grid, 120);
    EXPECT_EQ(dialog.Data().strength, 100);
    EXPECT_FALSE(dialog.Data().adjustGate);
}

TEST(QuantizeDialog, TheChosenLengthGivesTheGridAtTheSongsResolution)
{
    struct Case {
        int steps; // Up (negative) or Down key presses on the list from "L16 16分音符"
        int32_t resolution;
        const char* name;
        int32_t grid;
    };
    // From row 11, -11 reaches the first row and +4 the last, so both ends of the list are tried.
    // A triplet eighth at 480 is 480 / 3 = 160 ticks; a dotted sixteenth at 120 is 30 + 15 = 45.
    const std::vector<Case> cases = {
        {-3, 480, "L8 8分音符", 240},
        {-2, 480, "L12 3連8分音符", 160},
        {-11, 480, "L1 全音符", 1920},
        {-6, 96, "L4 ４分音符", 96},
        {4, 96, "L48 3連32分音符", 8},
        {1, 24, "L32. 付点32分音符", 4}, // 24 * 9 / 48 = 4.5, whole ticks
        {-1, 120, "L16. 付点16分音符", 45},
    };
    for (const Case& c : cases) {
        TQuantizeDialog dialog(nullptr, TQuantizeDialog::TData(), c.resolution);
        const int result = RunModal(dialog, [&] {
            QComboBox* box = dialog.ResolutionBox();
            box->setFocus();
            // The sign picks the key and only the size goes on as the count, because a negative
            // count would make PressKeys press nothing.
            PressKeys(box, c.steps < 0 ? Qt::Key_Up : Qt::Key_Down, std::abs(c.steps));
            EXPECT_EQ(box->currentText(), QString::fromUtf8(c.name));
            // Return on the list must accept the dialog without a click on OK.
            QTest::keyClick(box, Qt::Key_Return);
        });
        ASSERT_EQ(result, QDialog::Accepted) << c.name;
        EXPECT_EQ(dialog.Data().grid, c.grid) << c.name << " at " << c.resolution;
        EXPECT_EQ(dialog.Data().lengthIndex, 11 + c.steps) << c.name;
    }
}

// A strength outside 0-100 would move notes before their measure or far past
// it: OK stays refused until the text is a whole number from 0 to 100.
TEST(QuantizeDialog, StrengthOutsideZeroToHundredIsRefused)
{
    struct Case {
        const char* typed;
        bool accepted;
        // Compared only when the text is accepted; the 0 in refused rows is a filler.
        int32_t strength;
    };
    // Besides numbers out of range, 1e2 is refused although it equals 100, and so are the
    // full-width digits. Leading zeros do no harm: 007 is stored as 7.
    const std::vector<Case> cases = {
        {"150", false, 0},
        {"101", false, 0},
        {"-1", false, 0},
        {"1e2", false, 0},
        {"", false, 0},
        {"５０", false, 0},
        {"0", true, 0},
        {"100", true, 100},
        {"50", true, 50},
        {"007", true, 7},
    };
    for (const Case& c : cases) {
        TQuantizeDialog dialog(nullptr, TQuantizeDialog::TData(), 480);
        // Both flags are read inside the run, since isVisible() on a child widget is false once
        // its dialog has closed.
        bool okEnabled = false;
        bool messageShown = false;
        const int result = RunModal(dialog, [&] {
            TypeStrength(dialog, QString::fromUtf8(c.typed));
            okEnabled = dialog.OkButton()->isEnabled();
            messageShown = dialog.StrengthMessage()->isVisible();
            // A good strength closes the dialog here, so the click below is reached only after a
            // refusal.
            QTest::keyClick(dialog.StrengthEdit(), Qt::Key_Return);
            if (dialog.isVisible()) // refused: a click on OK is refused too
                QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
        EXPECT_EQ(okEnabled, c.accepted) << c.typed;
        EXPECT_EQ(messageShown, !c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(result, QDialog::Accepted) << c.typed;
            EXPECT_EQ(dialog.Data().strength, c.strength) << c.typed;
        } else {
            EXPECT_EQ(result, -1) << c.typed << " closed the dialog";
        }
    }
}

TEST(QuantizeDialog, RefusedStrengthCanBeMendedAndCancelKeepsTheData)
{
    TQuantizeDialog::TData data;
    // Row 8 is L8, three rows above the default.
    data.lengthIndex = 8;
    data.strength = 80;
    data.adjustGate = true;
    {
        TQuantizeDialog dialog(nullptr, data, 480);
        EXPECT_EQ(dialog.ResolutionBox()->currentText(), QStringLiteral("L8 8分音符"));
        EXPECT_EQ(dialog.StrengthEdit()->text(), QStringLiteral("80"));
        const int result = RunModal(dialog, [&] {
            TypeStrength(dialog, QStringLiteral("150"));
            QTest::keyClick(dialog.StrengthEdit(), Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            // Two backspaces take 150 to 15 and then to 1, which is in range, so OK works again.
            QTest::keyClick(dialog.StrengthEdit(), Qt::Key_Backspace);
            QTest::keyClick(dialog.StrengthEdit(), Qt::Key_Backspace); // "1"
            // The box opened ticked from `data`, so one click clears it.
            ClickBox(dialog.AdjustGateBox());
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
        ASSERT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.Data().strength, 1);
        EXPECT_FALSE(dialog.Data().adjustGate);
        EXPECT_EQ(dialog.Data().grid, 240);
    }
    {
        // Starts from the same `data` as the first dialog; the 80 checked below also shows that
        // the accepted 1 did not reach it.
        TQuantizeDialog dialog(nullptr, data, 480);
        const int result = RunModal(dialog, [&] {
            TypeStrength(dialog, QStringLiteral("20"));
            ClickBox(dialog.AdjustGateBox());
            QTest::mouseClick(Cancel(dialog), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dialog.Data().strength, 80);
        EXPECT_TRUE(dialog.Data().adjustGate);
        // OK on this same length gave 240. After Cancel the grid is still the one passed in, so it
        // is filled in only on acceptance.
        EXPECT_EQ(dialog.Data().grid, 0);
    }
    // A strength out of range handed in opens as 100, never as the bad value.
    data.strength = 250;
    TQuantizeDialog dialog(nullptr, data, 480);
    EXPECT_EQ(dialog.StrengthEdit()->text(), QStringLiteral("100"));
}
