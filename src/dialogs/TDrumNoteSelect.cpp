/*
 * Offers a list of lines from which several can be picked and reports the picks as row numbers.
 * Because the caller's lines are added in order, with the empty ones included, a row number equals
 * the index in the caller's vector. Chosen() reads the live selection, so the caller has to check
 * the dialog's result itself.
 */
#include "dialogs/TDrumNoteSelect.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/EventFields.h"

TDrumNoteSelect::TDrumNoteSelect(QWidget* parent, const std::vector<QString>& lines) : QDialog(parent)
{
    setWindowTitle(tr("ドラムセットアップテンプレート"));
    setFont(EventFields::DialogFont());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("生成するテンプレート"), this));
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("101"));
    // In this mode a plain click toggles one row and leaves the others selected.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const QString& line : lines)
        list->addItem(line);
    layout->addWidget(list, 1);
    // Most sets name only a stretch in the middle: show the first named note.
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->text().isEmpty()) {
            list->scrollToItem(list->item(i), QAbstractItemView::PositionAtTop);
            break;
        }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // 178 x 269 dialog units.
    resize(267, 437);
}

std::vector<int> TDrumNoteSelect::Chosen() const
{
    std::vector<int> rows;
    // Walking the rows gives ascending numbers whatever the order of the clicks.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}
