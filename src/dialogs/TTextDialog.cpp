/*
 * Edits the text of a text or lyric event, or an exclusive message in its template form. The
 * constructor turns the data block into a line of text, and accept turns it back: it first refuses
 * characters that cannot be encoded, then hands over to AcceptText or AcceptExclusive. Each of
 * these replaces data.data only on success, and the dialog closes only when it returns true, so
 * Data() holds the old block after a refusal.
 */
#include "dialogs/TTextDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <string>

#include "base/TextCodec.h"
#include "config/DataTemplate.h"
#include "dialogs/EventFields.h"
#include "model/EventBase.h"

// The bytes are cut at the first NUL before decoding, so anything behind it is ignored. A block
// without a NUL is read to its end, and an empty block gives an empty string.
QString TTextDialog::BlockText(const std::vector<uint8_t>& block)
{
    const auto end = std::find(block.begin(), block.end(), uint8_t {0});
    const std::string bytes(block.begin(), end);
    return QString::fromStdString(TextCodec::Cp932ToUtf8(bytes));
}

TTextDialog::TTextDialog(QWidget* parent, const TData& data) : QDialog(parent), data(data)
{
    const bool exclusive = data.kind == EVENT_EXCLUSIVE;
    setWindowTitle(exclusive ? tr("Exclusive") : data.kind == EVENT_LYRIC ? tr("Lyrics") : tr("Text"));
    setFont(EventFields::DialogFont());
    // A default is installed here so that accept has a way to show a refusal before SetWarning is
    // called.
    warn = [](QWidget* owner, const QString& message) { QMessageBox::warning(owner, owner->windowTitle(), message); };

    auto* layout = new QVBoxLayout(this);
    locationEdit = EventFields::AddLocation(this, layout, data.position);
    locationEdit->setEnabled(data.kind != EVENT_TEXT);

    auto* group = new QGroupBox(tr("Text"), this);
    auto* groupLayout = new QVBoxLayout(group);
    textEdit = new QLineEdit(group);
    QString text;
    if (exclusive) {
        text = QString::fromStdString(FormatTemplate(data.data)).trimmed();
        // An exclusive message is shown whole, however long its text.
        textEdit->setMaxLength(INT_MAX);
    } else {
        text = BlockText(data.data);
        // The limit is set before the text, because setText would cut anything longer. A stored
        // text of 40000 characters raises the limit from 32768 to 40000 and is shown whole.
        textEdit->setMaxLength(std::max<int>(TextLimit, static_cast<int>(text.size())));
    }
    textEdit->setText(text);
    // A long text is shown from its beginning; setText leaves the cursor at the end.
    textEdit->setCursorPosition(0);
    textEdit->setMinimumWidth(textEdit->fontMetrics().averageCharWidth() * 60);
    groupLayout->addWidget(textEdit);
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    textEdit->setFocus();
}

void TTextDialog::accept()
{
    // Both kinds are stored in Shift-JIS: a character without a form there is refused first.
    if (const QString bad = EventFields::FirstUnencodable(textEdit->text()); !bad.isEmpty()) {
        warn(this, tr("文字「%1」はShift-JISで表せないため保存できません").arg(bad));
        textEdit->setFocus();
        return;
    }
    if (data.kind == EVENT_EXCLUSIVE ? AcceptExclusive() : AcceptText())
        QDialog::accept();
}

// The NUL that BlockText stops at is appended again, so "AB" is stored as 41 42 00 and an empty
// text as a single 0 byte.
bool TTextDialog::AcceptText()
{
    const QString text = textEdit->text();
    const std::string bytes = TextCodec::Utf8ToCp932(text.toStdString());
    data.data.assign(bytes.begin(), bytes.end());
    data.data.push_back(0);
    return true;
}

bool TTextDialog::AcceptExclusive()
{
    const QString text = textEdit->text();
    const std::string bytes = TextCodec::Utf8ToCp932(text.toStdString());
    // The compiler works on the CP932 bytes, so the offset and the text of an error refer to bytes
    // and not to the characters in the field.
    const CompiledTemplate compiled = CompileTemplate(bytes, TemplateCode::Unlimited);
    if (!compiled.Ok()) {
        warn(this,
            tr("エクスクルーシブを解釈できません: %1")
                .arg(QString::fromStdString(TextCodec::Cp932ToUtf8(compiled.errorText))));
        // The offending token is selected for correction.
        const QString before = QString::fromStdString(TextCodec::Cp932ToUtf8(bytes.substr(0, compiled.errorOffset)));
        const QString token = QString::fromStdString(TextCodec::Cp932ToUtf8(compiled.errorText));
        textEdit->setFocus();
        // Both lengths come from decoded text, since a selection counts characters. With one
        // two-byte character and a blank before the error, the byte offset is 3 but the selection
        // starts at 2.
        textEdit->setSelection(static_cast<int>(before.size()), static_cast<int>(token.size()));
        return false;
    }
    data.data = compiled.bytes;
    return true;
}
