/*
 * Edits the pitch, gate and velocity of one note in a private copy of its data. The pitch is split
 * into an octave row and a note row, and accept() joins them again. Picking a length or a recent
 * velocity only fills the matching edit, and it is the edit's text that accept() reads. Velocities
 * confirmed with OK go into a static list shared by later dialogs. Delete closes with its own
 * result code and leaves the data alone.
 */
#include "dialogs/TNoteDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/EventFields.h"
#include "model/TimeSignatureList.h"

namespace {
// The index is the note number modulo 12. Both tables must keep the same order, since the chosen
// row is used in the pitch whichever names are shown.
const std::array<const char*, 12> SharpNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const std::array<const char*, 12> FlatNames = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
} // namespace

// Static, so the list lasts from one dialog to the next while the program runs. -1 marks an unused
// entry.
TNoteDialog::RecentVelocities TNoteDialog::recent = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Values count 48 to the quarter note and are scaled to the song's resolution when chosen. "4." is
// 48 + 24 = 72, and "4/3" is two thirds of 48 = 32.
const std::array<TNoteDialog::NoteLength, 15> TNoteDialog::NoteLengths = {{
    {"1", 192},
    {"2", 96},
    {"2.", 144},
    {"2/3", 64},
    {"4", 48},
    {"4.", 72},
    {"4/3", 32},
    {"8", 24},
    {"8.", 36},
    {"8/3", 16},
    {"16", 12},
    {"16.", 18},
    {"16/3", 8},
    {"32", 6},
    {"32.", 9},
}};

TNoteDialog::TNoteDialog(QWidget* parent, const TData& data, const TimeSignatureList& conductor)
    : QDialog(parent), data(data), resolution(conductor.Resolution())
{
    setWindowTitle(tr("Note"));
    setFont(EventFields::DialogFont());
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    locationEdit = EventFields::AddLocation(this, top, data.position);
    deleteButton = new QPushButton(tr("削除"), this);
    // Keeps Enter from triggering the deletion when this button has the focus.
    deleteButton->setAutoDefault(false);
    top->addWidget(deleteButton, 0, Qt::AlignBottom);
    layout->addLayout(top);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(tr("Octave"), this), 0, 0);
    lists->addWidget(new QLabel(tr("Note"), this), 0, 1);
    lists->addWidget(new QLabel(tr("gate"), this), 0, 2);
    lists->addWidget(new QLabel(tr("Velocity"), this), 0, 3);

    octaveList = new QListWidget(this);
    // Row 0 is octave -1, so the row equals the note number divided by 12.
    for (int octave = -1; octave < OctaveLines - 1; ++octave)
        octaveList->addItem(QString::number(octave));
    noteList = new QListWidget(this);
    // The key at the note's own measure decides the spelling: bit 0x08 selects flats.
    const bool flats = (conductor.Find(data.position.measure).key & 0x08) != 0;
    for (const char* name : flats ? FlatNames : SharpNames)
        noteList->addItem(QString::fromLatin1(name));
    // A note above 119 lies beyond the last octave line: no octave line is
    // chosen and the note keeps its octave until the user picks one.
    const int octaveLine = data.note / 12;
    if (octaveLine < OctaveLines)
        octaveList->setCurrentRow(octaveLine);
    else
        octaveList->setCurrentRow(-1);
    // Note 61 selects octave row 61 / 12 = 5 and note row 61 % 12 = 1, shown as C# or Db.
    noteList->setCurrentRow(data.note % 12);

    auto* gateColumn = new QVBoxLayout;
    gateEdit = new QLineEdit(QString::number(data.gate), this);
    gateEdit->setValidator(EventFields::Digits(this));
    gateColumn->addWidget(gateEdit);
    lengthList = new QListWidget(this);
    for (const NoteLength& length : NoteLengths)
        lengthList->addItem(QString::fromLatin1(length.text));
    gateColumn->addWidget(lengthList);

    auto* velocityColumn = new QVBoxLayout;
    velocityEdit = new QLineEdit(QString::number(data.velocity), this);
    velocityEdit->setValidator(EventFields::Digits(this));
    velocityList = new QListWidget(this);
    QStringList items;
    // Unused entries are left out, so the list may be empty, as it is before the first OK.
    for (int32_t velocity : recent)
        if (velocity >= 0)
            items << QString::number(velocity);
    items.sort();
    velocityList->addItems(items);
    velocityColumn->addWidget(velocityEdit);
    velocityColumn->addWidget(velocityList);

    // Measured after the lists are filled. The velocity list is left out because it may have no
    // row to measure.
    for (QListWidget* list : {octaveList, noteList, lengthList})
        list->setMinimumHeight(list->sizeHintForRow(0) * 10);
    lists->addWidget(octaveList, 1, 0);
    lists->addWidget(noteList, 1, 1);
    lists->addLayout(gateColumn, 1, 2);
    lists->addLayout(velocityColumn, 1, 3);
    layout->addLayout(lists);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Goes round accept(), so neither the data nor the recent velocities change.
    connect(deleteButton, &QPushButton::clicked, this, [this] { done(DeleteResult); });
    // A length chosen by key or by click, also the line already chosen, fills the gate.
    auto fillGate = [this](int row) {
        // The row is -1 when the list has no current line.
        if (row < 0 || row >= static_cast<int>(NoteLengths.size()))
            return;
        // At resolution 480, "8." gives 36 * 480 / 48 = 360. The product is taken in 64 bits so
        // that it can be limited afterwards, and the division drops any fraction.
        const int64_t gate = int64_t {NoteLengths[static_cast<size_t>(row)].value} * resolution / 48;
        gateEdit->setText(QString::number(std::min<int64_t>(gate, EventFields::MaxGate)));
    };
    connect(lengthList, &QListWidget::currentRowChanged, this, fillGate);
    connect(lengthList, &QListWidget::itemClicked, this,
        [this, fillGate](QListWidgetItem* item) { fillGate(lengthList->row(item)); });
    connect(velocityList, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // An empty text means that no line is current; the typed velocity is then kept.
        if (!text.isEmpty())
            velocityEdit->setText(text);
    });
    gateEdit->setFocus();
}

// Turns the rows and texts back into a note, each held within its range before the narrowing cast
// so that large input cannot wrap round.
void TNoteDialog::accept()
{
    // With no octave row chosen, the original octave is used: note 125 keeps 125 / 12 = 10.
    const int octaveLine = octaveList->currentRow() >= 0 ? octaveList->currentRow() : data.note / 12;
    const int noteLine = std::max(noteList->currentRow(), 0);
    // The top octave is incomplete: row 11 in octave row 10 would be 131 and is held at 127.
    data.note = static_cast<uint8_t>(std::min(noteLine + octaveLine * 12, 127));
    data.velocity
        = static_cast<uint16_t>(std::clamp<int64_t>(EventFields::LeadingNumber(velocityEdit->text()), 0, MaxVelocity));
    data.gate = static_cast<uint16_t>(
        std::clamp<int64_t>(EventFields::LeadingNumber(gateEdit->text()), 0, EventFields::MaxGate));
    // Remembers the limited value, not the text as typed.
    Remember(data.velocity);
    QDialog::accept();
}

void TNoteDialog::Remember(int32_t velocity)
{
    // The velocity moves to the front; an older copy among the first nine goes,
    // otherwise the oldest entry falls off the end.
    size_t from = recent.size() - 1;
    // The last entry needs no test, because from already points to it.
    for (size_t i = 0; i + 1 < recent.size(); ++i) {
        if (recent[i] == velocity) {
            from = i;
            break;
        }
    }
    // Runs from the back so that each entry is copied before it is overwritten. Remembering 64 in
    // 100, 80, 64 gives 64, 100, 80, and later entries stay in place.
    for (size_t i = from; i > 0; --i)
        recent[i] = recent[i - 1];
    recent[0] = velocity;
}
