/*
 * Chooses one of three modes (black/white, scale or chord) together with a key, a chord root and a
 * chord type. The lists drive the radio buttons: touching the key list selects scale mode, and
 * touching the root or chord list selects chord mode. Rows are stored as plain indexes, so the
 * order of the lists is part of the data. accept() saves all three rows whatever the mode, so the
 * choices of the other modes are kept too.
 */
#include "dialogs/TScaleAssistDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "model/ChordTable.h"
#include "model/TimeSignature.h"

namespace {
const std::array<const char*, 12> Roots = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// The macro only marks the texts for translation under the dialog's class name; tr() looks them up
// when the legend labels are made.
const std::array<const char*, 7> Legend = {
    QT_TRANSLATE_NOOP("TScaleAssistDialog", "赤 = 主音"),
    QT_TRANSLATE_NOOP("TScaleAssistDialog", "灰 = その他"),
    QT_TRANSLATE_NOOP("TScaleAssistDialog", "青 = 1th"),
    QT_TRANSLATE_NOOP("TScaleAssistDialog", "緑 = 3th"),
    QT_TRANSLATE_NOOP("TScaleAssistDialog", "灰 = 5th"),
    QT_TRANSLATE_NOOP("TScaleAssistDialog", "黄 = 7th/6th"),
    QT_TRANSLATE_NOOP("TScaleAssistDialog", "赤 = 9/11/13th"),
};

QListWidget* MakeList(QWidget* parent, int id)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::number(id));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}
} // namespace

TScaleAssistDialog::TScaleAssistDialog(QWidget* parent, const TData& initial) : QDialog(parent), data(initial)
{
    setObjectName(QString::number(DialogId));
    setWindowTitle(tr("コード／スケールアシスト"));
    auto* layout = new QGridLayout(this);
    blackWhite = new QRadioButton(tr("Black/White"), this);
    blackWhite->setObjectName(QString::number(BlackWhiteId));
    scale = new QRadioButton(tr("Scale"), this);
    scale->setObjectName(QString::number(ScaleId));
    chord = new QRadioButton(tr("Chord"), this);
    chord->setObjectName(QString::number(ChordId));

    keyList = MakeList(this, KeyListId);
    for (const char* name : KeyNames)
        keyList->addItem(QString::fromLatin1(name));
    rootList = MakeList(this, RootListId);
    for (const char* root : Roots)
        rootList->addItem(QString::fromLatin1(root));
    chordList = MakeList(this, ChordListId);
    for (const ChordType& type : ChordTable::Types)
        chordList->addItem(QString::fromLatin1(type.name));

    layout->addWidget(blackWhite, 0, 0);
    layout->addWidget(scale, 1, 0);
    layout->addWidget(keyList, 2, 0, 2, 1);
    layout->addWidget(chord, 1, 1, 1, 2);
    layout->addWidget(rootList, 2, 1, 2, 1);
    layout->addWidget(chordList, 2, 2, 2, 1);
    auto* legend = new QVBoxLayout;
    for (const char* text : Legend)
        legend->addWidget(new QLabel(tr(text), this));
    legend->addStretch();
    layout->addLayout(legend, 2, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 4, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The clamps bring stored indexes outside the lists to the nearest end, so each list opens
    // with a selected row: a chordRoot of 15 selects row 11, "B".
    keyList->setCurrentRow(std::clamp(data.scaleKey, 0, static_cast<int32_t>(KeyNames.size()) - 1));
    rootList->setCurrentRow(std::clamp(data.chordRoot, 0, 11));
    chordList->setCurrentRow(std::clamp(data.chordType, 0, ChordTable::Count - 1));
    // An unknown mode has no button, so none is checked. If that is still so on OK, accept()
    // leaves data.mode unchanged.
    if (QRadioButton* button = ModeButton(data.mode))
        button->setChecked(true);
    // Connected after the initial choice so that opening changes no mode.
    connect(keyList, &QListWidget::currentRowChanged, this, [this](int) { scale->setChecked(true); });
    // A click on the row that is already current does not emit currentRowChanged, so clicks are
    // connected as well. Without this, the mode could not be switched by clicking the selected
    // key.
    connect(keyList, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { scale->setChecked(true); });
    for (QListWidget* list : {rootList, chordList}) {
        connect(list, &QListWidget::currentRowChanged, this, [this](int) { chord->setChecked(true); });
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { chord->setChecked(true); });
    }
}

// Maps a stored mode to its button. accept() does the reverse with the same numbers, so the two
// must change together.
QRadioButton* TScaleAssistDialog::ModeButton(int32_t mode) const
{
    switch (mode) {
    case 0:
        return chord;
    case 1:
        return scale;
    case 2:
        return blackWhite;
    default:
        return nullptr;
    }
}

void TScaleAssistDialog::accept()
{
    if (chord->isChecked())
        data.mode = 0;
    else if (scale->isChecked())
        data.mode = 1;
    else if (blackWhite->isChecked())
        data.mode = 2;
    // currentRow() is -1 when a list has no current row; that is stored as index 0.
    data.scaleKey = std::max(0, keyList->currentRow());
    data.chordRoot = std::max(0, rootList->currentRow());
    data.chordType = std::max(0, chordList->currentRow());
    QDialog::accept();
}
