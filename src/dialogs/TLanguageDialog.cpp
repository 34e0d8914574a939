/*
 * Offers three interface languages in a combo box and keeps the choice as a setting string. The
 * constructor turns the string into a list position and Store() turns the position back, so the
 * entries and the values array must stay in the same order.
 */
#include "dialogs/TLanguageDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace {
// Setting values in the order of the list. Each language is named in itself.
const char* const values[] = {"system", "ja", "en"};
} // namespace

TLanguageDialog::TLanguageDialog(TData& data, QWidget* parent) : TPropertyPage(parent), data(data)
{
    auto* layout = new QFormLayout(this);
    languageBox = new QComboBox(this);
    languageBox->addItem(tr("システムに合わせる"));
    languageBox->addItem(QStringLiteral("日本語"));
    languageBox->addItem(QStringLiteral("English"));
    // A setting that matches no value shows as entry 0, "system".
    int index = 0;
    for (int i = 0; i < 3; ++i)
        if (data.language == values[i])
            index = i;
    languageBox->setCurrentIndex(index);
    layout->addRow(tr("表示言語"), languageBox);
    auto* note = new QLabel(tr("次回の起動から有効になります。"), this);
    note->setWordWrap(true);
    layout->addRow(note);
    // Connected after the initial selection, so opening the page does not count as a change.
    connect(languageBox, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
}

void TLanguageDialog::Store()
{
    const int index = languageBox->currentIndex();
    // With nothing selected the index is -1 and the setting is kept.
    if (index >= 0 && index < 3)
        data.language = values[index];
}
