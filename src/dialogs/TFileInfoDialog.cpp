#include "dialogs/TFileInfoDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QValidator>

#include "base/TextCodec.h"

const int TFileInfoDialog::Resolutions[6] = {24, 48, 96, 120, 240, 480};

namespace {
// The song keeps its texts as CP932 bytes, at most `limit` of them: a text
// that would need more is refused as it is typed, instead of losing its end
// when stored (a Japanese character takes two bytes).
class Cp932LengthValidator : public QValidator {
public:
    Cp932LengthValidator(int limit, QObject* parent) : QValidator(parent), limit(limit) {}
    State validate(QString& input, int&) const override
    {
        // Invalid makes the line edit refuse the change; Intermediate would let the overlong text
        // stand.
        return TFileInfoDialog::Cp932Length(input) <= limit ? Acceptable : Invalid;
    }

private:
    int limit;
};
} // namespace

int TFileInfoDialog::Cp932Length(const QString& text)
{
    // Counts encoded bytes: three ASCII letters and two Japanese characters give 7.
    return static_cast<int>(TextCodec::Utf8ToCp932(text.toStdString()).size());
}

// The data is kept by reference for Store() to write to, so it must outlive the page.
TFileInfoDialog::TFileInfoDialog(TData& data, QWidget* parent) : TPropertyPage(parent), data(data)
{
    auto* layout = new QFormLayout(this);
    titleEdit = new QLineEdit(data.title, this);
    titleEdit->setMaxLength(TextLimit);
    titleEdit->setValidator(new Cp932LengthValidator(TextLimit, titleEdit));
    copyrightEdit = new QLineEdit(data.copyright, this);
    copyrightEdit->setMaxLength(TextLimit);
    copyrightEdit->setValidator(new Cp932LengthValidator(TextLimit, copyrightEdit));
    // The page opens with the title to type into.
    setFocusProxy(titleEdit);
    resolutionBox = new QComboBox(this);
    resolutionBox->setEditable(true);
    for (int resolution : Resolutions)
        resolutionBox->addItem(QString::number(resolution));
    // A resolution outside the presets, such as 100, is not found and goes into the edit field as
    // free text.
    int current = resolutionBox->findText(data.resolution);
    if (current >= 0)
        resolutionBox->setCurrentIndex(current);
    else
        resolutionBox->setEditText(data.resolution);
    wrdTrackList = new QListWidget(this);
    wrdTrackList->addItems(data.tracks);
    // An index outside the list leaves no row selected.
    if (data.wrdTrack >= 0 && data.wrdTrack < wrdTrackList->count())
        wrdTrackList->setCurrentRow(data.wrdTrack);
    layout->addRow(tr("曲名"), titleEdit);
    layout->addRow(tr("著作権"), copyrightEdit);
    layout->addRow(tr("分解能"), resolutionBox);
    layout->addRow(tr("WRDトラック"), wrdTrackList);
    // Only the three texts enable Apply, as the list choice alone does not.
    connect(titleEdit, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(copyrightEdit, &QLineEdit::textEdited, this, [this] { Changed(); });
    // This signal also fires when code changes the text, so it is connected only after the opening
    // value is set; otherwise the page would count as changed from the start.
    connect(resolutionBox, &QComboBox::currentTextChanged, this, [this] { Changed(); });
}

void TFileInfoDialog::showEvent(QShowEvent* event)
{
    TPropertyPage::showEvent(event);
    // A page gets a show event each time it reappears, so the flag keeps later returns from
    // pulling the focus back to the title.
    if (!focusGiven) {
        focusGiven = true;
        titleEdit->setFocus(Qt::OtherFocusReason);
    }
}

int TFileInfoDialog::ParseNumber(const QString& text)
{
    // Reads a leading number and ignores the rest: " 480 ticks" gives 480 and "+96" gives 96. An
    // empty text, a lone sign or a number too long for 64 bits fails the conversion and gives 0.
    QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    bool ok = false;
    long long value = trimmed.left(end).toLongLong(&ok);
    return ok ? static_cast<int>(value) : 0;
}

void TFileInfoDialog::Store()
{
    data.title = titleEdit->text();
    data.copyright = copyrightEdit->text();
    data.resolution = resolutionBox->currentText();
    // With no row selected, currentRow() is -1 and track 0 is stored instead.
    data.wrdTrack = wrdTrackList->currentRow() >= 0 ? wrdTrackList->currentRow() : 0;
}
