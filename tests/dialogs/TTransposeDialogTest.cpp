/*
 * Drives the transpose dialog's interval list by keys and mouse and checks the semitones it gives.
 * Row and semitones are tied by semitones = row - 12, so row 0 is -12, row 12 is 0 and row 24 is
 * +12. Enter, OK and a double click take the current row into Data(), while Escape and Cancel
 * leave the value that was passed in. The last test checks where the list opens for a given value.
 */
#include "dialogs/TTransposeDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <vector>

#include "ModalRun.h"
#include "base/TextCodec.h"

namespace {
QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox*>()->button(which);
}
} // namespace

TEST(TransposeDialog, ListsTwentyFiveIntervalsOfOneWidth)
{
    TTransposeDialog dialog(nullptr, TTransposeDialog::TData());
    QListWidget* list = dialog.List();
    ASSERT_EQ(list->count(), 25);
    // Six ASCII columns, four full-width characters of two columns and seven spaces make the 21
    // that the loop below asks of each row.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("-12 - 完全８度       "));
    EXPECT_EQ(list->item(6)->text(), QStringLiteral("- 6 - 増４度／減５度 "));
    EXPECT_EQ(list->item(12)->text(), QStringLiteral("  0 - 完全１度       "));
    EXPECT_EQ(list->item(15)->text(), QStringLiteral("+ 3 - 短３度         "));
    EXPECT_EQ(list->item(24)->text(), QStringLiteral("+12 - 完全８度       "));
    // Padded so that every line takes the same width in a fixed-pitch font
    // (a full-width character takes two columns).
    for (int row = 0; row < list->count(); ++row)
        EXPECT_EQ(TextCodec::Utf8ToCp932(list->item(row)->text().toStdString()).size(), 21u) << row;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("トランスポーズ"));
}

TEST(TransposeDialog, KeysAndClicksChooseTheSemitones)
{
    struct Case {
        const char* what;
        std::function<void(TTransposeDialog&)> drive;
        int result;
        int32_t semitones;
    };
    // The returned lambda holds its own copy of the sequence, because it runs only after this call
    // has ended.
    auto keys = [](std::vector<Qt::Key> sequence) {
        return [sequence](TTransposeDialog& dialog) {
            for (Qt::Key key : sequence)
                QTest::keyClick(dialog.List(), key);
        };
    };
    // The list opens on row 12, so three downs reach row 15 and give 15 - 12 = 3. Rejected cases
    // expect 0 even though the current row had moved.
    const std::vector<Case> cases = {
        {"three down, Enter", keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}), QDialog::Accepted, 3},
        {"Home, Enter", keys({Qt::Key_Home, Qt::Key_Return}), QDialog::Accepted, -12},
        {"End, Enter", keys({Qt::Key_End, Qt::Key_Return}), QDialog::Accepted, 12},
        {"one up, Enter", keys({Qt::Key_Up, Qt::Key_Return}), QDialog::Accepted, -1},
        {"Enter at once", keys({Qt::Key_Return}), QDialog::Accepted, 0},
        {"down, Escape", keys({Qt::Key_Down, Qt::Key_Escape}), QDialog::Rejected, 0},
        {"click +7, OK",
            [](TTransposeDialog& dialog) {
                // Row 19 is 19 - 12 = +7.
                ClickRow(dialog.List(), 19);
                QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
            },
            QDialog::Accepted, 7},
        {"click -5, Cancel",
            [](TTransposeDialog& dialog) {
                // Row 7 is 7 - 12 = -5, which Cancel must drop.
                ClickRow(dialog.List(), 7);
                QTest::mouseClick(Button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
            },
            QDialog::Rejected, 0},
        {"double click -9",
            [](TTransposeDialog& dialog) {
                QListWidget* list = dialog.List();
                // visualItemRect gives viewport coordinates, and row 3 may lie above the visible
                // part when the list opens on row 12. Without the scroll the clicks could miss it.
                list->scrollToItem(list->item(3));
                const QPoint at = list->visualItemRect(list->item(3)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                // The double click accepts by itself, with no Enter or OK after it: row 3 gives 3
                // - 12 = -9.
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            },
            QDialog::Accepted, -9},
    };
    for (const Case& c : cases) {
        TTransposeDialog dialog(nullptr, TTransposeDialog::TData());
        EXPECT_EQ(RunModal(dialog, [&] { c.drive(dialog); }), c.result) << c.what;
        EXPECT_EQ(dialog.Data().semitones, c.semitones) << c.what;
    }
}

TEST(TransposeDialog, OpensOnZeroAgainAfterAnEarlierTransposition)
{
    TTransposeDialog::TData data;
    {
        TTransposeDialog first(nullptr, data);
        ASSERT_EQ(RunModal(first,
                      [&] {
                          for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
                              QTest::keyClick(first.List(), key);
                      }),
            QDialog::Accepted);
        EXPECT_EQ(first.Data().semitones, 3);
    }
    // The track window passes 0 every time; the next dialog starts there.
    TTransposeDialog second(nullptr, TTransposeDialog::TData());
    EXPECT_EQ(second.List()->currentItem()->text(), QStringLiteral("  0 - 完全１度       "));
    // Current and selected are separate states of a list item; a row that is only current would
    // not show as chosen.
    EXPECT_TRUE(second.List()->currentItem()->isSelected());
    EXPECT_EQ(RunModal(second, [&] { QTest::keyClick(second.List(), Qt::Key_Return); }), QDialog::Accepted);
    EXPECT_EQ(second.Data().semitones, 0);

    // A value passed in is where it opens; one out of range opens on the nearest end.
    TTransposeDialog minusFive(nullptr, TTransposeDialog::TData {-5});
    // -5 + 12 = 7.
    EXPECT_EQ(minusFive.List()->currentRow(), 7);
    TTransposeDialog tooHigh(nullptr, TTransposeDialog::TData {40});
    // 40 is brought down to +12, which is row 24.
    EXPECT_EQ(tooHigh.List()->currentRow(), 24);
}
