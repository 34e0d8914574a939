/*
 * Edits a lyric page stored as a byte block: six 16-bit numbers, a centring field and CP932 text
 * at a fixed offset. The constructor decodes the given bytes into the fields and keeps no
 * reference to them. accept() first checks that the text can be encoded, then builds a completely
 * new block from the fields. Block() is therefore empty until OK has succeeded.
 */
#include "dialogs/TLyricPageDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "base/TextCodec.h"
#include "dialogs/EventFields.h"

namespace {
// Reads the low byte first: 7F 02 gives 0x027F = 639. The fallback is used unless both bytes lie
// within the block.
int16_t ReadInt16(std::span<const uint8_t> block, size_t at, int16_t fallback)
{
    if (block.size() < at + 2)
        return fallback;
    return static_cast<int16_t>(block[at] | (block[at + 1] << 8));
}
} // namespace

TLyricPageDialog::TLyricPageDialog(QWidget* parent, std::span<const uint8_t> stored) : QDialog(parent)
{
    setWindowTitle(tr("歌詞表示開始"));
    setFont(EventFields::DialogFont());
    // The default shows a message box. SetWarning can replace it, and accept() calls whatever is
    // set.
    warn = [](QWidget* owner, const QString& message) { QMessageBox::warning(owner, owner->windowTitle(), message); };
    auto* layout = new QVBoxLayout(this);

    for (size_t i = 0; i < numberEdits.size(); ++i) {
        // Field i lies at byte 2 * i. A block of 6 bytes therefore supplies the first three
        // numbers, and the other three come from Defaults.
        numberEdits[i] = new QLineEdit(QString::number(ReadInt16(stored, 2 * i, Defaults[i])), this);
        numberEdits[i]->setValidator(EventFields::Digits(numberEdits[i], true));
        numberEdits[i]->setMaximumWidth(60);
    }
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(tr("歌詞の表示範囲 ("), this));
    range->addWidget(numberEdits[0]);
    range->addWidget(new QLabel(tr(","), this));
    range->addWidget(numberEdits[1]);
    range->addWidget(new QLabel(tr(")-("), this));
    range->addWidget(numberEdits[2]);
    range->addWidget(new QLabel(tr(","), this));
    range->addWidget(numberEdits[3]);
    range->addWidget(new QLabel(tr(")"), this));
    range->addStretch();
    layout->addLayout(range);
    auto* colours = new QGridLayout;
    colours->addWidget(new QLabel(tr("文字色 (表示前)"), this), 0, 0);
    colours->addWidget(numberEdits[4], 0, 1);
    colours->addWidget(new QLabel(tr("文字色 (表示後)"), this), 1, 0);
    colours->addWidget(numberEdits[5], 1, 1);
    colours->setColumnStretch(2, 1);
    layout->addLayout(colours);
    centring = new QCheckBox(tr("センタリング表示"), this);
    // Any nonzero byte of the four ticks the box. A block that ends before byte 16 leaves it
    // clear.
    centring->setChecked(stored.size() >= 16 && (stored[12] | stored[13] | stored[14] | stored[15]) != 0);
    layout->addWidget(centring);
    layout->addWidget(new QLabel(tr("歌詞"), this));
    textEdit = new QPlainTextEdit(this);
    if (stored.size() > TextOffset) {
        const auto text = stored.subspan(TextOffset);
        // Without a NUL the search returns the end of the block, so the text is bounded either
        // way.
        const auto end = std::find(text.begin(), text.end(), uint8_t {0});
        QString shown = QString::fromStdString(TextCodec::Cp932ToUtf8(std::string(text.begin(), end)));
        // The editor works with single LF line ends; accept() puts the CR back.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        textEdit->setPlainText(shown);
    }
    layout->addWidget(textEdit, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 300);
}

void TLyricPageDialog::accept()
{
    const QString text = textEdit->toPlainText();
    // Checked before the block is touched: on refusal the dialog stays open and an earlier block,
    // if any, is unchanged.
    if (const QString bad = EventFields::FirstUnencodable(text); !bad.isEmpty()) {
        warn(this, tr("文字「%1」はShift-JISで表せないため保存できません").arg(bad));
        return;
    }
    // The replacement works on a copy because replace() changes the string it is called on.
    std::string bytes
        = TextCodec::Utf8ToCp932(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString());
    // Zeroing everything first supplies the unused bytes up to the text, and the extra byte
    // becomes the closing NUL. A text of 10 bytes makes a block of 64 + 10 + 1 = 75.
    block.assign(TextOffset + bytes.size() + 1, 0);
    for (size_t i = 0; i < numberEdits.size(); ++i) {
        // Each number is a 16-bit field: larger ones are held at its limits.
        const auto value = static_cast<int16_t>(
            std::clamp<int64_t>(EventFields::LeadingNumber(numberEdits[i]->text()), INT16_MIN, INT16_MAX));
        // Low byte first, matching ReadInt16: -1 is stored as FF FF and reads back as -1.
        block[2 * i] = static_cast<uint8_t>(value & 0xFF);
        block[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    // Bytes 13 to 15 are already zero, so the whole field is 1 or 0.
    block[12] = centring->isChecked() ? 1 : 0;
    std::copy(bytes.begin(), bytes.end(), block.begin() + TextOffset);
    QDialog::accept();
}
