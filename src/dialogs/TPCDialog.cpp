/*
 * Lets the user pick a map, program and bank from lists and hear the choice over MIDI. A choice
 * writes its number into the matching edit and refills the dependent lists: the map decides the
 * programs, and map and program decide the banks. Sending reads the map and program edits and the
 * bank list, while accept() packs all three edits into the data. The filling flag keeps refills
 * from counting as choices, and the sounding flag with a one-shot timer ends the test note.
 */
#include "dialogs/TPCDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "base/TextCodec.h"
#include "config/ModuleInformation.h"
#include "dialogs/EventFields.h"
#include "midi/MIDIOutBase.h"

namespace {
const std::array<const char*, 12> SharpNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr int FirstTestNote = 69; // A4
// Messages of the dialog go out as those of the first track (track 0 is the
// conductor and sends nothing).
constexpr int SendingTrack = 1;

QString FromCp932(const std::string& bytes) { return QString::fromStdString(TextCodec::Cp932ToUtf8(bytes)); }

// The number a list line starts with ("255 (None)", "001 Piano 1").
int LineNumber(const QListWidget* list, int row)
{
    // item() gives null for row -1, which reads as 0. The clamp runs on the 64-bit value, so a
    // huge number ends at 255 instead of wrapping when narrowed.
    const QListWidgetItem* item = list->item(row);
    return item ? static_cast<int>(std::clamp<int64_t>(EventFields::LeadingNumber(item->text()), 0, 255)) : 0;
}

int FieldNumber(const QLineEdit* edit, int low, int high)
{
    return static_cast<int>(std::clamp<int64_t>(EventFields::LeadingNumber(edit->text()), low, high));
}

QGroupBox* Group(QWidget* owner, const QString& title, QLineEdit*& edit, QListWidget*& list)
{
    auto* group = new QGroupBox(title, owner);
    auto* layout = new QVBoxLayout(group);
    edit = new QLineEdit(group);
    edit->setValidator(EventFields::Digits(group));
    list = new QListWidget(group);
    list->setMinimumHeight(list->fontMetrics().height() * 12);
    // Room for "000 " and a 15-byte name.
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("000 Acoustic Bass")) + 24);
    layout->addWidget(edit);
    layout->addWidget(list);
    return group;
}
} // namespace

TPCDialog::TPCDialog(
    QWidget* parent, const TData& data, const ModuleInformation& module, int port, int channel, MIDIOutBase* out)
    : QDialog(parent), data(data), module(module), port(port), channel(channel), out(out)
{
    setWindowTitle(tr("Program Change"));
    setFont(EventFields::DialogFont());
    silenceTimer = new QTimer(this);
    silenceTimer->setSingleShot(true);
    silenceTimer->setInterval(SilenceMs);
    connect(silenceTimer, &QTimer::timeout, this, &TPCDialog::SilenceTimerFired);

    auto* layout = new QVBoxLayout(this);
    locationEdit = EventFields::AddLocation(this, layout, data.position);
    auto* groups = new QHBoxLayout;
    groups->addWidget(Group(this, tr("MAP"), mapEdit, mapList), 1);
    groups->addWidget(Group(this, tr("PC#"), programEdit, programList), 2);
    groups->addWidget(Group(this, tr("BANK"), bankEdit, bankList), 2);
    layout->addLayout(groups);

    auto* test = new QHBoxLayout;
    test->addWidget(new QLabel(tr("テストノート"), this));
    testNoteLabel = new QLabel(this);
    testNoteLabel->setMinimumWidth(testNoteLabel->fontMetrics().horizontalAdvance(QStringLiteral("C#-1")) + 8);
    test->addWidget(testNoteLabel);
    testNoteBar = new QScrollBar(Qt::Horizontal, this);
    testNoteBar->setRange(0, 127);
    testNoteBar->setMinimumWidth(128);
    test->addWidget(testNoteBar, 1);
    testButton = new QPushButton(tr("テスト"), this);
    // An auto-default button would take over Enter while focused and play a note instead of
    // accepting the dialog.
    testButton->setAutoDefault(false);
    test->addWidget(testButton);
    testOnChoice = new QCheckBox(tr("テスト発音"), this);
    testOnChoice->setChecked(true);
    test->addWidget(testOnChoice);
    layout->addLayout(test);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    // Splits the gate word into its bytes. For 0x0801, low is 1 and high is 8: map 1 and bank 8
    // with mapislsb, map 8 and bank 1 without.
    const int low = data.gate & 0xFF;
    const int high = data.gate >> 8;
    const int map = module.mapislsb ? low : high;
    const int bank = module.mapislsb ? high : low;
    const int program = std::min<int>(data.value, 127);
    filling = true;
    mapEdit->setText(QString::number(map));
    mapList->addItem(tr("255 (None)"));
    for (const std::string& line : module.ListBankMaps())
        mapList->addItem(FromCp932(line));
    // The line of the map byte; "255 (None)" for a byte of 128 or more or one the module does not list.
    int mapRow = 0;
    if (map < 128)
        for (int row = 1; row < mapList->count(); ++row)
            if (LineNumber(mapList, row) == map) {
                mapRow = row;
                break;
            }
    mapList->setCurrentRow(mapRow);
    programEdit->setText(QString::number(int {data.value} + 1));
    FillPrograms(map);
    programList->setCurrentRow(program);
    // The edit keeps the stored bank even when the list has no such line and falls back to "255
    // (None)". accept() reads the edit, so the byte survives OK.
    bankEdit->setText(QString::number(bank));
    FillBanks(map, program, bank);
    testNoteBar->setValue(FirstTestNote);
    testNoteLabel->setText(NoteName(FirstTestNote));
    filling = false;

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mapList, &QListWidget::currentRowChanged, this, &TPCDialog::MapChosen);
    connect(programList, &QListWidget::currentRowChanged, this, &TPCDialog::ProgramChosen);
    connect(bankList, &QListWidget::currentRowChanged, this, &TPCDialog::BankChosen);
    connect(testNoteBar, &QScrollBar::valueChanged, this, [this](int note) { testNoteLabel->setText(NoteName(note)); });
    connect(testButton, &QPushButton::clicked, this, &TPCDialog::PlayTest);
    programList->setFocus();
}

// Covers a dialog destroyed without done(). If a test note is still sounding, out must be valid
// here.
TPCDialog::~TPCDialog() { Silence(); }

QString TPCDialog::NoteName(int note)
{
    // The clamp keeps the table index in 0-11. Note 69 gives 69 % 12 = 9, "A", and 69 / 12 - 1 =
    // 4, so "A4"; note 0 gives "C-1".
    note = std::clamp(note, 0, 127);
    return QStringLiteral("%1%2").arg(QLatin1String(SharpNames[static_cast<size_t>(note % 12)])).arg(note / 12 - 1);
}

void TPCDialog::FillPrograms(int map)
{
    const int scroll = programList->verticalScrollBar()->value();
    // Refilling can change the current row. Restoring the old flag, not plain false, lets the
    // constructor and MapChosen call this while they are still filling.
    const bool wasFilling = filling;
    filling = true;
    programList->clear();
    for (const std::string& line : module.ListPrograms(map))
        programList->addItem(FromCp932(line));
    programList->verticalScrollBar()->setValue(scroll);
    filling = wasFilling;
}

void TPCDialog::FillBanks(int map, int program, int selectBank)
{
    const bool wasFilling = filling;
    filling = true;
    bankList->clear();
    bankList->addItem(tr("255 (None)"));
    for (const std::string& line : module.ListVariations(map, program))
        bankList->addItem(FromCp932(line));
    // Row 0 is "255 (None)", so it serves both NoBank and a bank that is not listed.
    int row = 0;
    for (int i = 0; i < bankList->count(); ++i)
        if (LineNumber(bankList, i) == selectBank) {
            row = i;
            break;
        }
    bankList->setCurrentRow(row);
    filling = wasFilling;
}

int TPCDialog::MapField() const { return FieldNumber(mapEdit, 0, 255); }
int TPCDialog::BankField() const { return FieldNumber(bankEdit, 0, 255); }
// The edit counts programs from 1; callers subtract 1 for the module, the list row and the MIDI
// byte.
int TPCDialog::ProgramField() const { return FieldNumber(programEdit, 1, 128); }

void TPCDialog::MapChosen(int row)
{
    if (filling || row < 0)
        return;
    const int map = LineNumber(mapList, row);
    mapEdit->setText(QString::number(map));
    // The program number carries over to the new map. Its row is set under the filling flag so
    // that ProgramChosen does not run; choosing a map sends nothing by itself.
    const int program = ProgramField() - 1;
    filling = true;
    FillPrograms(map);
    programList->setCurrentRow(program);
    filling = false;
    FillBanks(map, program, NoBank);
    bankEdit->setText(QString::number(NoBank));
}

void TPCDialog::ProgramChosen(int row)
{
    if (filling || row < 0)
        return;
    programEdit->setText(QString::number(std::clamp(LineNumber(programList, row), 1, 128)));
    // Variations belong to one program, so a new program starts again at "255 (None)". The program
    // edit is set first because both this refill and SendOrTest read it.
    FillBanks(MapField(), ProgramField() - 1, NoBank);
    bankEdit->setText(QString::number(NoBank));
    SendOrTest();
}

void TPCDialog::BankChosen(int row)
{
    if (filling || row < 0)
        return;
    bankEdit->setText(QString::number(LineNumber(bankList, row)));
    SendOrTest();
}

void TPCDialog::SendOrTest()
{
    if (testOnChoice->isChecked())
        PlayTest();
    else
        SendBankAndProgram();
}

void TPCDialog::Send(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (!out || !ChannelOk())
        return;
    // The status byte is lowest, then data1 and data2: note 69 at velocity 112 on channel 2 is
    // 0x92 | 0x4500 | 0x700000 = 0x704592.
    const uint32_t message
        = static_cast<uint32_t>(status | channel) | (uint32_t {data1} << 8) | (uint32_t {data2} << 16);
    out->ShortMsg(SendingTrack, port, message);
}

void TPCDialog::SendBankAndProgram()
{
    if (!ChannelOk())
        return;
    const int map = MapField();
    const int bank = bankList->currentRow() >= 0 ? LineNumber(bankList, bankList->currentRow()) : NoBank;
    const int program = ProgramField();
    // Controllers 0 and 32 are the MSB and LSB of MIDI Bank Select. They go out before the program
    // change because a bank select takes effect with the next one. With mapislsb, map 1 and bank 8
    // become controller 32 = 1, then controller 0 = 8, then the program.
    const uint8_t mapControl = module.mapislsb ? 32 : 0;
    const uint8_t bankControl = module.mapislsb ? 0 : 32;
    if (map < 128)
        Send(0xB0, mapControl, static_cast<uint8_t>(map));
    if (bank < 128)
        Send(0xB0, bankControl, static_cast<uint8_t>(bank));
    Send(0xC0, static_cast<uint8_t>(program - 1), 0);
}

void TPCDialog::PlayTest()
{
    SendBankAndProgram();
    // Ends an earlier test note first, so quick choices do not pile up notes. Starting the timer
    // again below gives the new note its full time.
    Silence();
    if (!ChannelOk())
        return;
    Send(0x90, static_cast<uint8_t>(testNoteBar->value()), TestVelocity);
    sounding = true;
    silenceTimer->start();
}

void TPCDialog::Silence()
{
    // Controller 123 is All Notes Off, so the note number is not needed even if the bar has moved
    // since. Clearing the flag afterwards keeps repeated calls from sending it again.
    if (sounding && ChannelOk())
        Send(0xB0, 123, 0);
    sounding = false;
}

void TPCDialog::SilenceTimerFired()
{
    silenceTimer->stop();
    Silence();
}

void TPCDialog::accept()
{
    const int map = MapField();
    const int bank = BankField();
    data.value = static_cast<uint16_t>(ProgramField() - 1);
    // Reverse of the split in the constructor: map 1 and bank 8 give 0x0801 with mapislsb and
    // 0x0108 without.
    data.gate = static_cast<uint16_t>(module.mapislsb ? (bank << 8) | map : (map << 8) | bank);
    QDialog::accept();
}

void TPCDialog::done(int result)
{
    // The test note stops with the dialog, whichever way it closes.
    silenceTimer->stop();
    Silence();
    QDialog::done(result);
}
