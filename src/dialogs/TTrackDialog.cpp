/*
 * Shows and stores the properties of one track. Data goes from the header through FromHeader into
 * a TData, from there into the widgets, back by Store into the same TData, and by ToHeader into a
 * header. The drum list depends on the chosen module, so FillDrums rebuilds it whenever the module
 * changes. Values that mode, port or module cannot show leave their box without a selection, and
 * Store then keeps the old value.
 */
#include "dialogs/TTrackDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "base/TextCodec.h"
#include "config/ModuleManager.h"
#include "dialogs/TFileInfoDialog.h"
#include "model/VDLTrackHeader.h"

namespace {
QString Decode(std::string_view bytes) { return QString::fromStdString(TextCodec::Cp932ToUtf8(bytes)); }

// The three drum set bytes packed for a combo box entry; -1 for "General MIDI Drum".
int PackDrumSet(int msb, int lsb, int program) { return (msb << 16) | (lsb << 8) | program; }
} // namespace

TTrackDialog::TData TTrackDialog::TData::FromHeader(const VDLTrackHeader& header)
{
    TData data;
    data.name = Decode(header.Name());
    data.mode = header.mode;
    data.drumBankMsb = header.drumBankMsb;
    data.drumBankLsb = header.drumBankLsb;
    data.drumProgram = header.drumProgram;
    data.keyShift = header.keyShift;
    data.stepShift = header.stepShift;
    data.velocityShift = header.velocityShift;
    data.port = header.port;
    data.channel = header.channel;
    data.module = header.module;
    return data;
}

void TTrackDialog::TData::ToHeader(VDLTrackHeader& header) const
{
    header.SetName(TextCodec::Utf8ToCp932(name.toStdString()));
    header.mode = mode;
    header.drumBankMsb = drumBankMsb;
    header.drumBankLsb = drumBankLsb;
    header.drumProgram = drumProgram;
    header.keyShift = keyShift;
    header.stepShift = stepShift;
    header.velocityShift = velocityShift;
    header.port = port;
    header.channel = channel;
    header.module = module;
}

int8_t TTrackDialog::ParseShift(const QString& text)
{
    // The mask keeps the low eight bits, which are then read as signed: -3 becomes 253 and again
    // -3, while 300 becomes 44.
    return static_cast<int8_t>(static_cast<uint8_t>(TFileInfoDialog::ParseNumber(text) & 0xFF));
}

TTrackDialog::TTrackDialog(TData& data, const ModuleManager& modules, QWidget* parent)
    : TPropertyPage(parent), data(data), modules(modules)
{
    auto* layout = new QFormLayout(this);
    nameEdit = new QLineEdit(data.name, this);
    nameEdit->setMaxLength(NameLimit);
    layout->addRow(tr("Title"), nameEdit);

    modeBox = new QComboBox(this);
    modeBox->addItems({tr("Melody"), tr("Rhythm"), tr("SFX")});
    // A mode above 2 selects nothing, which Store recognises by the index -1.
    modeBox->setCurrentIndex(data.mode <= 2 ? data.mode : -1);
    layout->addRow(tr("Mode"), modeBox);

    // The module box is filled before the drum box, although its row is added last, because
    // FillDrums reads the chosen module from it.
    moduleBox = new QComboBox(this);
    ModuleManager::ModuleList list = modules.FillModuleList(data.module);
    for (const std::string& line : list.lines)
        moduleBox->addItem(Decode(line));
    moduleBox->setCurrentIndex(list.selected);

    drumBox = new QComboBox(this);
    FillDrums(data.drumBankMsb, data.drumBankLsb, data.drumProgram);
    layout->addRow(tr("Drums"), drumBox);

    keyEdit = new QLineEdit(QString::number(data.keyShift), this);
    stepEdit = new QLineEdit(QString::number(data.stepShift), this);
    velocityEdit = new QLineEdit(QString::number(data.velocityShift), this);
    layout->addRow(tr("Key+"), keyEdit);
    layout->addRow(tr("Step+"), stepEdit);
    layout->addRow(tr("Velocity+"), velocityEdit);

    portBox = new QComboBox(this);
    portBox->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    portBox->setCurrentIndex(data.port <= 3 ? data.port : -1);
    layout->addRow(tr("Port"), portBox);

    channelBox = new QComboBox(this);
    channelBox->addItem(QStringLiteral("--"));
    for (int channel = 1; channel <= 16; ++channel)
        channelBox->addItem(QString::asprintf("%02d", channel));
    // Row 0 is "--", so channels are shifted by one: channel 9 selects row 10, labelled "10". A
    // value of 16 or more selects "--".
    channelBox->setCurrentIndex(data.channel < 16 ? data.channel + 1 : 0);
    layout->addRow(tr("CH#"), channelBox);
    layout->addRow(tr("MIDI Module"), moduleBox);

    connect(moduleBox, &QComboBox::currentIndexChanged, this, [this] {
        // The old drum bytes are not passed on, so a drum set chosen for the previous module is
        // not looked up in the new one. FillDrums blocks the signals of the drum box, so Changed
        // is called once, here.
        FillDrums(-1, -1, -1);
        Changed();
    });
    // The connections are made after all boxes are filled, so building the page does not count as
    // a change.
    for (QComboBox* box : {modeBox, drumBox, portBox, channelBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    // textEdited reports only what the user types, unlike textChanged, which also fires when code
    // sets the text.
    for (QLineEdit* edit : {nameEdit, keyEdit, stepEdit, velocityEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
}

int TTrackDialog::SelectedModule() const
{
    // The number at the start of the chosen line ("35: ...").
    QString line = moduleBox->currentText();
    // Without a colon indexOf gives -1, and left(-1) returns the whole line.
    return TFileInfoDialog::ParseNumber(line.left(line.indexOf(QLatin1Char(':'))));
}

void TTrackDialog::FillDrums(int msb, int lsb, int program)
{
    // Clearing and refilling move the current index several times; blocked signals keep each move
    // from reaching Changed.
    drumBox->blockSignals(true);
    drumBox->clear();
    drumBox->addItem(tr("General MIDI Drum"), -1);
    int selected = 0;
    if (moduleBox->currentIndex() >= 0) {
        const ModuleInformation* module = modules.TryFindModule(SelectedModule(), false);
        if (module) {
            for (const InstrumentEntry* set : module->DrumSets()) {
                // The count is taken before the set is added, so it is the row the set will get:
                // the first set gets row 1. Row 0 doubles as "not found yet", so the first of
                // several equal sets wins, and with no match "General MIDI Drum" stays selected.
                if (set->lsb == lsb && set->msb == msb && set->program == program && selected == 0)
                    selected = drumBox->count();
                drumBox->addItem(Decode(set->name), PackDrumSet(set->msb, set->lsb, set->program));
            }
        }
    }
    drumBox->setCurrentIndex(selected);
    drumBox->blockSignals(false);
}

// Writes into the TData the caller passed in, not into a header.
void TTrackDialog::Store()
{
    data.name = nameEdit->text();
    if (modeBox->currentIndex() >= 0)
        data.mode = static_cast<uint8_t>(modeBox->currentIndex());
    // The item data is either -1 or the three packed bytes. Set 1/2/3 is packed as 66051, and the
    // shifts and casts below give back 1, 2 and 3.
    int drums = drumBox->currentData().toInt();
    if (drums < 0) {
        data.drumBankMsb = data.drumBankLsb = data.drumProgram = 255;
    } else {
        data.drumBankMsb = static_cast<uint8_t>(drums >> 16);
        data.drumBankLsb = static_cast<uint8_t>(drums >> 8);
        data.drumProgram = static_cast<uint8_t>(drums);
    }
    data.keyShift = ParseShift(keyEdit->text());
    data.stepShift = ParseShift(stepEdit->text());
    data.velocityShift = ParseShift(velocityEdit->text());
    if (portBox->currentIndex() >= 0)
        data.port = static_cast<uint8_t>(portBox->currentIndex());
    // Undoes the shift made in the constructor: row 10 stores channel 9, while "--" or no
    // selection stores 255.
    data.channel = channelBox->currentIndex() <= 0 ? 255 : static_cast<uint8_t>(channelBox->currentIndex() - 1);
    if (moduleBox->currentIndex() >= 0)
        data.module = static_cast<uint8_t>(SelectedModule());
}
