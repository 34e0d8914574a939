/*
 * Edits a private copy of an event filter and hands it back through Data() once OK is pressed. The
 * constructor fills two lists whose row numbers double as bit numbers of the control and note
 * masks, then loads the boxes and selections from the filter. UpdateEnabling greys out whatever a
 * ticked "show all" box makes irrelevant, without altering it. accept() reads every box and both
 * lists back into the copy, while Cancel leaves the copy as it was given.
 */
#include "dialogs/TFilterDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "base/TextCodec.h"
#include "config/ModuleInformation.h"
#include "formats/EventRowText.h"
#include "model/VDLTrackHeader.h"

namespace {
// Module names are CP932 bytes, so they pass through UTF-8 on the way to a QString.
QString Decode(const std::string& bytes) { return QString::fromStdString(TextCodec::Cp932ToUtf8(bytes)); }

// The caller must add lines in number order from 0, because the mask functions below take the row
// as the bit number.
QListWidget* MaskList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // MultiSelection toggles each clicked line by itself, so a scattered set of numbers can be
    // picked without modifier keys.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setUniformItemSizes(true);
    list->setMinimumSize(200, 300);
    return list;
}

// Selects the lines of the mask and brings the first of them into view.
template <size_t N>
void SelectMask(QListWidget* list, const std::bitset<N>& mask)
{
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < list->count() && row < static_cast<int>(N); ++row) {
        const bool selected = mask.test(static_cast<size_t>(row));
        list->item(row)->setSelected(selected);
        if (selected && !first)
            first = list->item(row);
    }
    // An empty mask has no first line, and the list then stays where it is.
    if (first)
        list->scrollToItem(first, QAbstractItemView::PositionAtTop);
}

// The inverse of SelectMask. Bits without a line in the list stay clear, and lines from N on are
// ignored.
template <size_t N>
std::bitset<N> SelectedMask(const QListWidget* list)
{
    std::bitset<N> mask;
    for (int row = 0; row < list->count() && row < static_cast<int>(N); ++row)
        mask.set(static_cast<size_t>(row), list->item(row)->isSelected());
    return mask;
}
} // namespace

TFilterDialog::TFilterDialog(
    QWidget* parent, const TData& data, const ModuleInformation* module, const VDLTrackHeader* track)
    : QDialog(parent), data(data)
{
    setWindowTitle(tr("イベントフィルター設定"));
    auto* layout = new QGridLayout(this);

    allEvents = new QCheckBox(tr("全イベント"), this);
    layout->addWidget(allEvents, 0, 0, 1, 2);

    auto* controlGroup = new QGroupBox(tr("コントロールチェンジ"), this);
    auto* controlLayout = new QVBoxLayout(controlGroup);
    allControls = new QCheckBox(tr("すべて表示"), controlGroup);
    controlList = MaskList(controlGroup);
    // One line for each of the 256 bits of the control mask, named or not, so that the row stays
    // equal to the control number.
    for (int number = 0; number < 256; ++number) {
        const QString name = module ? Decode(module->controls[static_cast<size_t>(number)].DisplayName()) : QString();
        controlList->addItem(tr("%1: %2").arg(number).arg(name));
    }
    controlLayout->addWidget(allControls);
    controlLayout->addWidget(controlList);
    layout->addWidget(controlGroup, 1, 0);

    auto* noteGroup = new QGroupBox(tr("ノートイベント"), this);
    auto* noteLayout = new QVBoxLayout(noteGroup);
    allNotes = new QCheckBox(tr("すべて表示"), noteGroup);
    noteList = MaskList(noteGroup);
    // Without a track the notes are listed by pitch name, as they are for a track in another mode.
    const bool rhythm = track && (track->mode == 1 || track->mode == 2);
    for (int number = 0; number < 128; ++number) {
        if (rhythm) {
            // The drum note's name in the track's drum set; an empty line when unnamed.
            const std::string* name = module
                ? module->FindInstrumentName('N', track->drumBankLsb, track->drumBankMsb, track->drumProgram, number)
                : nullptr;
            // The line is added even without a name: skipping it would shift the later rows away
            // from their note numbers.
            noteList->addItem(name ? Decode(*name) : QString());
        } else {
            // Note 60 gives octave 60 / 12 - 1 = 4 and note 0 gives -1. The number in brackets is
            // the same as the row.
            noteList->addItem(QString::asprintf("%-2s%2d [%3d]", NoteName(number, false), number / 12 - 1, number));
        }
    }
    noteLayout->addWidget(allNotes);
    noteLayout->addWidget(noteList);
    layout->addWidget(noteGroup, 1, 1);

    auto* others = new QVBoxLayout;
    programs = new QCheckBox(tr("プログラムチェンジ"), this);
    lyrics = new QCheckBox(tr("歌詞"), this);
    exclusives = new QCheckBox(tr("エクスクルーシブ"), this);
    texts = new QCheckBox(tr("テキスト"), this);
    for (QCheckBox* box : {programs, lyrics, exclusives, texts})
        others->addWidget(box);
    others->addStretch();
    layout->addLayout(others, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 2, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The state is loaded before the toggled signals are connected, so enabling is worked out
    // once, at the end, from the complete set of boxes.
    allEvents->setChecked(data.allEvents);
    allControls->setChecked(data.allControlChanges);
    allNotes->setChecked(data.allNotes);
    programs->setChecked(data.programChanges);
    lyrics->setChecked(data.lyrics);
    exclusives->setChecked(data.exclusives);
    texts->setChecked(data.texts);
    // The masks are shown even when a "show all" box overrides them, so the selection is there
    // again when that box is cleared.
    SelectMask(controlList, data.controlMask);
    SelectMask(noteList, data.noteMask);
    for (QCheckBox* box : {allEvents, allControls, allNotes})
        connect(box, &QCheckBox::toggled, this, &TFilterDialog::UpdateEnabling);
    UpdateEnabling();
}

// Works only from the current ticks, so it can run at any time after the widgets exist. Disabling
// a control keeps its tick or selection.
void TFilterDialog::UpdateEnabling()
{
    const bool some = !allEvents->isChecked();
    for (QCheckBox* box : {allControls, allNotes, programs, lyrics, exclusives, texts})
        box->setEnabled(some);
    controlList->setEnabled(some && !allControls->isChecked());
    noteList->setEnabled(some && !allNotes->isChecked());
}

// Disabled controls are read as well, which preserves the individual choices behind a ticked "show
// all" box.
void TFilterDialog::accept()
{
    data.allEvents = allEvents->isChecked();
    data.allControlChanges = allControls->isChecked();
    data.allNotes = allNotes->isChecked();
    data.programChanges = programs->isChecked();
    data.lyrics = lyrics->isChecked();
    data.exclusives = exclusives->isChecked();
    data.texts = texts->isChecked();
    data.controlMask = SelectedMask<256>(controlList);
    data.noteMask = SelectedMask<128>(noteList);
    // Comes last because it closes the dialog and announces the result, by which time Data() must
    // be complete.
    QDialog::accept();
}
