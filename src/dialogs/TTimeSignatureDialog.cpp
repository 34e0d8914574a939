/*
 * Edits one conductor entry in place. The constructor loads the widgets from the referenced entry
 * and accept writes them back, so Cancel leaves it untouched. Values outside the offered lists are
 * carried through: odd numerators and denominators get an extra line, while an unknown key is
 * shown as the first key and kept by a check in accept.
 */
#include "dialogs/TTimeSignatureDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "base/TextCodec.h"

// These are the note values themselves, not exponents; the combo box stores them as item data, so
// accept needs no conversion from rows.
const int TTimeSignatureDialog::Denominators[5] = {1, 2, 4, 8, 16};

TTimeSignatureDialog::TTimeSignatureDialog(TimeSignature& entry, QWidget* parent) : QDialog(parent), entry(entry)
{
    setWindowTitle(tr("Time/Key Signature"));
    auto* layout = new QFormLayout(this);
    measureBox = new QSpinBox(this);
    // The range is that of the 16-bit measure field, so the cast in accept loses nothing.
    measureBox->setRange(0, 65535);
    measureBox->setValue(entry.measure);
    layout->addRow(tr("Measure"), measureBox);

    auto* signature = new QHBoxLayout;
    numeratorBox = new QComboBox(this);
    // The number is stored as item data as well as text, because the row is one less than the
    // value and an extra line may hold any value.
    for (int n = 1; n <= 8; ++n)
        numeratorBox->addItem(QString::number(n), n);
    denominatorBox = new QComboBox(this);
    for (int d : Denominators)
        denominatorBox->addItem(QString::number(d), d);
    // An entry read from a file may hold a value the lists do not offer; it is
    // shown as an extra line so that OK without a change keeps it.
    if (numeratorBox->findData(entry.numerator) < 0)
        numeratorBox->addItem(QString::number(entry.numerator), entry.numerator);
    if (denominatorBox->findData(entry.denominator) < 0)
        denominatorBox->addItem(QString::number(entry.denominator), entry.denominator);
    // The search succeeds for both boxes only because missing values were appended above. A
    // numerator of 9 lands on row 8, behind the rows for 1 to 8.
    numeratorBox->setCurrentIndex(numeratorBox->findData(entry.numerator));
    denominatorBox->setCurrentIndex(denominatorBox->findData(entry.denominator));
    signature->addWidget(numeratorBox);
    signature->addWidget(new QLabel(QStringLiteral("/"), this));
    signature->addWidget(denominatorBox);
    signature->addStretch();
    layout->addRow(tr("Time Signature"), signature);

    keyBox = new QComboBox(this);
    for (const char* name : KeyNames)
        keyBox->addItem(QString::fromLatin1(name));
    // The key code is the row itself. A code past the end of KeyNames, such as 40, is shown as row
    // 0.
    keyBox->setCurrentIndex(entry.key < KeyNames.size() ? entry.key : 0);
    layout->addRow(tr("Key"), keyBox);

    markEdit = new QLineEdit(QString::fromStdString(TextCodec::Cp932ToUtf8(entry.Mark())), this);
    markEdit->setMaxLength(MarkLimit);
    layout->addRow(tr("Comment (Marker)"), markEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Everything is written straight into the caller's entry before the dialog closes, so the new
// values are in place once exec returns.
void TTimeSignatureDialog::accept()
{
    entry.measure = static_cast<uint16_t>(measureBox->value());
    entry.numerator = static_cast<uint8_t>(numeratorBox->currentData().toInt());
    entry.denominator = static_cast<uint8_t>(denominatorBox->currentData().toInt());
    // A key code above 31 read from a file stays as it was unless another key is chosen.
    if (entry.key < KeyNames.size() || keyBox->currentIndex() != 0)
        entry.key = static_cast<uint8_t>(keyBox->currentIndex());
    entry.SetMark(TextCodec::Utf8ToCp932(markEdit->text().toStdString()));
    QDialog::accept();
}
