/*
 * Presents the MIDI device, module, metronome and autosave settings as a property page. The
 * constructor maps each stored number to a combo box row, and Store() maps the rows back into the
 * caller's data, which must outlive the page. Rows are offset from device numbers by the fixed
 * entries at the top of each list. A setting that the lists cannot represent survives storing
 * unless the user picks something else. Edits call Changed(), but the data is written only in
 * Store().
 */
#include "dialogs/TMIDIOUTDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Marks the entry that stands for a stored device the lists no longer hold.
constexpr int MissingRole = Qt::UserRole + 1;

// An entry the lists do not hold selects nothing, and storing then keeps the setting.
void SelectIndex(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); }

// The stored name decides (device numbers move when devices are plugged in);
// a device unplugged since the setting was made is shown by its stored name,
// marked as missing, so the user sees what the setting is. Without a stored
// name (none, Midi Mapper, older settings) the number selects.
void SelectDevice(QComboBox* box, int index, const QString& storedName)
{
    // With no name to go by, an index outside the list leaves the box without a selection.
    if (storedName.isEmpty()) {
        SelectIndex(box, index);
        return;
    }
    // The name wins over the number: a device stored as number 0 but now listed second is still
    // found.
    if (const int byName = box->findText(storedName, Qt::MatchExactly); byName >= 0) {
        box->setCurrentIndex(byName);
        return;
    }
    // Appended at the end, so the rows of the real devices keep their distance from the device
    // numbers.
    box->addItem(QCoreApplication::translate("TMIDIOUTDialog", "%1 (見つかりません)").arg(storedName));
    box->setItemData(box->count() - 1, true, MissingRole);
    box->setCurrentIndex(box->count() - 1);
}

// The offset is the number of fixed entries before device 0. For an output port it is 2: row 0
// gives -2 (none), row 1 gives -1 (Midi Mapper) and row 2 gives device 0.
int StoredSetting(QComboBox* box, int offset, int old)
{
    // An empty selection or the missing-device entry has no device number, so the old setting is
    // returned.
    if (box->currentIndex() < 0 || box->currentData(MissingRole).toBool())
        return old;
    return box->currentIndex() - offset;
}

// Empty text, or a number too large for int, gives 0.
int Decimal(const QLineEdit* edit)
{
    bool ok = false;
    int value = edit->text().toInt(&ok);
    return ok ? value : 0;
}
} // namespace

TMIDIOUTDialog::TMIDIOUTDialog(TData& data, const Devices& devices, QWidget* parent)
    : TPropertyPage(parent), data(data), modules(devices.modules)
{
    auto* layout = new QVBoxLayout(this);
    auto* outGroup = new QGroupBox(tr("MIDI OUT"), this);
    auto* outForm = new QFormLayout(outGroup);
    static const char* const labels[4]
        = {QT_TRANSLATE_NOOP("TMIDIOUTDialog", "Port A"), QT_TRANSLATE_NOOP("TMIDIOUTDialog", "Port B"),
            QT_TRANSLATE_NOOP("TMIDIOUTDialog", "Port C"), QT_TRANSLATE_NOOP("TMIDIOUTDialog", "Port D")};
    for (int port = 0; port < 4; ++port) {
        QComboBox* box = new QComboBox(outGroup);
        box->addItem(tr("(None)"));
        box->addItem(QStringLiteral("Midi Mapper"));
        box->addItems(devices.outputs);
        // Adding 2 reverses the offset used in Store(): -2 becomes row 0 and device 3 becomes row
        // 5.
        SelectDevice(box, data.ports[port] + 2, data.portNames[port]);
        outForm->addRow(tr(labels[port]), box);
        portBoxes[port] = box;
        // Connected once the row is chosen, so the initial selection is not reported as a change.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    }
    moduleBox = new QComboBox(outGroup);
    // Stays -1 when the default module is not listed; the box then shows no selection and Store()
    // keeps the old number.
    int moduleIndex = -1;
    for (const auto& [number, line] : modules) {
        if (number == data.defaultModule)
            moduleIndex = moduleBox->count();
        // The module number travels as item data because it need not equal the row.
        moduleBox->addItem(line, number);
    }
    SelectIndex(moduleBox, moduleIndex);
    outForm->addRow(tr("Module"), moduleBox);
    if (devices.latencyUs > 0) {
        // Through JACK every message is heard this long after its due time.
        latencyLabel = new QLabel(tr("%1 ms (JACK)").arg(double(devices.latencyUs) / 1000.0, 0, 'f', 2), outGroup);
        outForm->addRow(tr("出力遅延"), latencyLabel);
    }
    layout->addWidget(outGroup);

    auto* inGroup = new QGroupBox(tr("MIDI IN"), this);
    auto* inForm = new QFormLayout(inGroup);
    inputBox = new QComboBox(inGroup);
    inputBox->addItem(tr("(None)"));
    inputBox->addItems(devices.inputs);
    // Inputs have only "(None)" before the devices, so the offset is 1 and -1 becomes row 0.
    SelectDevice(inputBox, data.inport + 1, data.inportName);
    inForm->addRow(tr("Port"), inputBox);
    channelBox = new QComboBox(inGroup);
    for (int channel = 1; channel <= 16; ++channel)
        channelBox->addItem(QString::number(channel));
    // The stored channel counts from 0 and is the row itself: 9 selects the entry "10".
    SelectIndex(channelBox, data.inch);
    inForm->addRow(tr("Channel"), channelBox);
    echoBack = new QCheckBox(tr("Echo back"), inGroup);
    echoBack->setChecked(data.inthru);
    inForm->addRow(echoBack);
    layout->addWidget(inGroup);

    auto* metroGroup = new QGroupBox(tr("メトロノーム"), this);
    auto* metroForm = new QFormLayout(metroGroup);
    // One validator serves both edits. It also lets an empty field pass, which Decimal() then
    // reads as 0.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    metro1Edit = new QLineEdit(QString::asprintf("%d", data.metro1), metroGroup);
    metro1Edit->setValidator(digits);
    metro2Edit = new QLineEdit(QString::asprintf("%d", data.metro2), metroGroup);
    metro2Edit->setValidator(digits);
    metroForm->addRow(tr("1拍目"), metro1Edit);
    metroForm->addRow(tr("その他"), metro2Edit);
    layout->addWidget(metroGroup);

    auto* autosaveGroup = new QGroupBox(tr("自動保存"), this);
    auto* autosaveForm = new QFormLayout(autosaveGroup);
    autosaveBox = new QSpinBox(autosaveGroup);
    // The minimum, 0, is displayed as the special text instead of a number. A stored value beyond
    // the range is held at its nearest limit.
    autosaveBox->setRange(0, 120);
    autosaveBox->setSuffix(tr(" 分"));
    autosaveBox->setSpecialValueText(tr("しない"));
    autosaveBox->setValue(data.autosaveMinutes);
    autosaveForm->addRow(tr("間隔"), autosaveBox);
    layout->addWidget(autosaveGroup);
    layout->addStretch();
    for (QComboBox* box : {moduleBox, inputBox, channelBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(echoBack, &QCheckBox::toggled, this, [this] { Changed(); });
    // textEdited reports only typing by the user, not text set by the program.
    connect(metro1Edit, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(metro2Edit, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(autosaveBox, &QSpinBox::valueChanged, this, [this] { Changed(); });
}

// The device numbers must be in data before the reopen handler runs, since it is called without
// arguments. The stored device names are not changed here.
void TMIDIOUTDialog::Store()
{
    for (int port = 0; port < 4; ++port)
        data.ports[port] = StoredSetting(portBoxes[port], 2, data.ports[port]);
    data.inport = StoredSetting(inputBox, 1, data.inport);
    data.inthru = echoBack->isChecked();
    data.inch = StoredSetting(channelBox, 0, data.inch);
    // The item data is read only with a module selected; otherwise it would convert to 0 and
    // replace the default.
    if (moduleBox->currentIndex() >= 0)
        data.defaultModule = moduleBox->currentData().toInt();
    // Reopened even when nothing changed, so OK always restarts the devices.
    if (reopen)
        reopen();
    data.metro1 = Decimal(metro1Edit);
    data.metro2 = Decimal(metro2Edit);
    data.autosaveMinutes = autosaveBox->value();
}
