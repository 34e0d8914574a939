/*
 * Offers the intervals from an octave down to an octave up as a list and returns the chosen one in
 * semitones. Table, list and result share one rule: row equals semitones plus Range. EntryText
 * uses it to find a line, the constructor to select the starting row, and accept to turn the row
 * back into semitones. OK and a double click both end in accept.
 */
#include "dialogs/TTransposeDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {
// From -12 to +12; every line is 21 bytes in Shift-JIS, blanks included.
const std::array<const char*, TTransposeDialog::EntryCount> Entries = {
    QT_TRANSLATE_NOOP("TTransposeDialog", "-12 - 完全８度       "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "-11 - 長７度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "-10 - 短７度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 9 - 長６度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 8 - 短６度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 7 - 完全５度       "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 6 - 増４度／減５度 "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 5 - 完全４度       "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 4 - 長３度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 3 - 短３度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 2 - 長２度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "- 1 - 短２度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "  0 - 完全１度       "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 1 - 短２度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 2 - 長２度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 3 - 短３度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 4 - 長３度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 5 - 完全４度       "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 6 - 増４度／減５度 "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 7 - 完全５度       "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 8 - 短６度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+ 9 - 長６度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+10 - 短７度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+11 - 長７度         "),
    QT_TRANSLATE_NOOP("TTransposeDialog", "+12 - 完全８度       "),
};
} // namespace

// The table holds only marked source strings; they are translated here at each call, so the
// language in force at that moment applies.
QString TTransposeDialog::EntryText(int32_t semitones)
{
    // Values out of range take the nearest end: -20 gives index 0, and +3 gives 15. The sum
    // belongs in the same expression, because clamp returns a reference that may point to the
    // temporary -Range.
    const int32_t index = std::clamp(semitones, -Range, Range) + Range;
    return tr(Entries[static_cast<size_t>(index)]);
}

TTransposeDialog::TTransposeDialog(QWidget* parent, const TData& data) : QDialog(parent), data(data)
{
    setWindowTitle(tr("トランスポーズ"));
    auto* layout = new QVBoxLayout(this);
    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int32_t semitones = -Range; semitones <= Range; ++semitones)
        list->addItem(EntryText(semitones));
    // A monospaced face keeps the padded names in one column.
    QFont fixed(QStringLiteral("ＭＳ ゴシック"));
    // The hint makes Qt look for another typewriter face where the named font is not installed.
    fixed.setStyleHint(QFont::TypeWriter);
    list->setFont(fixed);
    // The rows were added in rising order from -Range, so 0 semitones selects row 12 and an
    // excessive value selects the first or last row.
    list->setCurrentRow(std::clamp(data.semitones, -Range, Range) + Range);
    // Room for 13 of the 25 lines; the others are reached by scrolling. The row height can be
    // asked for only after the items and the font are set.
    list->setMinimumHeight(list->sizeHintForRow(0) * 13);
    layout->addWidget(list);
    // QDialog::accept is virtual, so this connection and the OK button run the override below.
    connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    list->setFocus();
}

void TTransposeDialog::accept()
{
    const int row = list->currentRow();
    if (row < 0)
        return; // nothing chosen: OK waits for a line
    // Reverses the offset of the table: row 15 gives +3 and row 0 gives -12. The value is stored
    // before the dialog closes, so Data() is up to date for the caller.
    data.semitones = row - Range;
    QDialog::accept();
}
