/*
 * Shows the conductor entries as text lines and edits them through a replaceable entry editor. The
 * list widget mirrors the entries row by row, so a row number is also an index into them. The add,
 * edit and delete methods change the entries first and then call Fill to rebuild the lines and
 * restore a selection. Buttons, double clicks and keys all lead to these same methods.
 */
#include "dialogs/TConductorDialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/TextCodec.h"
#include "dialogs/TTimeSignatureDialog.h"

// The entries are held by reference and changed at once, before OK. The caller must keep the
// object alive and decide by the dialog's result whether to use it.
TConductorDialog::TConductorDialog(TimeSignatureList& copy, QWidget* parent) : QDialog(parent), copy(copy)
{
    setWindowTitle(tr("Conductor / Marker"));
    entryEditor = [](QWidget* owner, TimeSignature& entry) {
        TTimeSignatureDialog dialog(entry, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    auto* layout = new QHBoxLayout(this);
    list = new QListWidget(this);
    list->setMinimumWidth(320);
    list->installEventFilter(this);
    layout->addWidget(list);
    auto* side = new QVBoxLayout;
    auto* add = new QPushButton(tr("Add"), this);
    auto* remove = new QPushButton(tr("Delete"), this);
    auto* edit = new QPushButton(tr("Edit"), this);
    for (QPushButton* button : {add, remove, edit}) {
        // Otherwise Enter could press one of these buttons, since push buttons in a dialog are
        // auto-default.
        button->setAutoDefault(false);
        side->addWidget(button);
    }
    side->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    side->addWidget(buttons);
    layout->addLayout(side);
    connect(add, &QPushButton::clicked, this, [this] { AddEntry(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteEntry(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditEntry(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { EditEntry(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Fill(0);
}

QString TConductorDialog::EntryLine(const TimeSignature& entry)
{
    // Cut before the conversion to UTF-8, so the limit of 20 applies to the stored CP932 text.
    std::string_view mark = TextCodec::CutToField(entry.Mark(), 20);
    return QString::asprintf("M%d %d/%d %s ", entry.measure, entry.numerator, entry.denominator, KeyName(entry.key))
        + QString::fromStdString(TextCodec::Cp932ToUtf8(mark));
}

void TConductorDialog::Fill(int select)
{
    list->clear();
    for (const TimeSignature& entry : copy.Entries())
        list->addItem(EntryLine(entry));
    // Clamping handles a removed last row: deleting row 2 of three leaves rows 0 and 1, and row 1
    // gets selected.
    if (list->count() > 0)
        list->setCurrentRow(std::clamp(select, 0, list->count() - 1));
}

void TConductorDialog::AddEntry()
{
    TimeSignature entry;
    if (!entryEditor(this, entry))
        return;
    copy.Set(entry);
    // The new entry's row follows from its measure, so it is looked up after the insertion.
    Fill(copy.FindIndex(entry.measure));
}

void TConductorDialog::EditEntry()
{
    int row = list->currentRow();
    if (row < 0 || row >= copy.Count())
        return;
    // The editor works on a copy, so a cancelled edit leaves the list as it was.
    TimeSignature entry = copy[row];
    if (!entryEditor(this, entry))
        return;
    // An entry moved from measure 5 to 9 must first leave its old place, or it would stand in
    // both.
    if (entry.measure != copy[row].measure)
        copy.RemoveAt(row);
    copy.Set(entry);
    Fill(copy.FindIndex(entry.measure));
}

void TConductorDialog::DeleteEntry()
{
    int row = list->currentRow();
    // The first entry (measure 0) carries the song's start and is never removed.
    if (row <= 0 || row >= copy.Count())
        return;
    copy.RemoveAt(row);
    Fill(row);
}

bool TConductorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EditEntry();
            // Returning true uses up the key; otherwise Enter would go on to the dialog and could
            // close it with OK.
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            DeleteEntry();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
