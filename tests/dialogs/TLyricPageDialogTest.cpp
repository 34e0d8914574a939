/*
 * Checks how the lyric page dialog turns a stored byte block into its fields and writes the fields
 * back as a block on OK. The block has a 64-byte head with six numbers and a centring flag,
 * followed by CP932 text. Page() builds such blocks by hand, so reading and writing are checked
 * against bytes that the dialog did not make itself.
 */
#include "dialogs/TLyricPageDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <vector>

#include "EventDialogDriving.h"
#include "base/TextCodec.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A page block: the six numbers, centring, then the text (with or without its NUL).
Bytes Page(std::vector<int16_t> numbers, bool centred, const std::string& text, bool nul = true)
{
    // The numbers take bytes 0 to 11 and the flag byte 12; the rest of the 64 bytes stays zero and
    // the text starts at 64.
    Bytes block(64, 0);
    for (size_t i = 0; i < numbers.size(); ++i) {
        // Low byte first. For -20, which is 0xFFEC, this stores EC and then FF, so negative
        // numbers keep their sign when read back as 16 bits.
        block[2 * i] = static_cast<uint8_t>(numbers[i] & 0xFF);
        block[2 * i + 1] = static_cast<uint8_t>((numbers[i] >> 8) & 0xFF);
    }
    block[12] = centred ? 1 : 0;
    block.insert(block.end(), text.begin(), text.end());
    if (nul)
        block.push_back(0);
    return block;
}

QStringList Numbers(TLyricPageDialog& dialog)
{
    QStringList shown;
    for (int i = 0; i < 6; ++i)
        shown << dialog.NumberEdit(i)->text();
    return shown;
}
} // namespace

TEST(LyricPageDialog, OpensWithTheDefaultsOrWhatTheBlockHolds)
{
    // The stored text has CR LF line ends and the edit shows LF. In the "short" case four bytes
    // cover just the first two numbers, 5 and 6, and the other four stay at 639, 479, 1 and 7.
    struct Case {
        const char* what;
        Bytes block;
        QStringList numbers;
        bool centred;
        QString text;
    } cases[] = {
        {"no block", {}, {"0", "0", "639", "479", "1", "7"}, false, ""},
        {"stored", Page({10, -20, 300, 200, 3, 5}, true, "a\r\nb"), {"10", "-20", "300", "200", "3", "5"}, true,
            "a\nb"},
        {"text without its NUL", Page({1, 2, 3, 4, 5, 6}, false, "la", false), {"1", "2", "3", "4", "5", "6"}, false,
            "la"},
        // A short block keeps the defaults for the fields it lacks.
        {"short", Bytes {5, 0, 6, 0}, {"5", "6", "639", "479", "1", "7"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLyricPageDialog dialog(nullptr, c.block);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("歌詞表示開始"));
        EXPECT_EQ(Numbers(dialog), c.numbers);
        EXPECT_EQ(dialog.CentringBox()->isChecked(), c.centred);
        EXPECT_EQ(dialog.TextEdit()->toPlainText(), c.text);
    }
}

TEST(LyricPageDialog, OkWritesTheBlockAndRefusesTextWithoutShiftJis)
{
    TLyricPageDialog dialog(nullptr, {});
    std::vector<QString> warnings;
    // Collects the messages so that the code driving the open dialog can check them.
    dialog.SetWarning([&](QWidget*, const QString& message) { warnings.push_back(message); });
    const int result = RunModal(dialog, [&] {
        Retype(dialog.NumberEdit(0), QStringLiteral("-8"));
        // Beyond the 16-bit range of a stored number, so the block is expected to hold 32767.
        Retype(dialog.NumberEdit(2), QStringLiteral("99999"));
        ClickBox(dialog.CentringBox());
        dialog.TextEdit()->setFocus();
        TypeText(dialog.TextEdit(), QStringLiteral("あ"));
        // In the text edit Return starts a new line and does not press OK.
        QTest::keyClick(dialog.TextEdit(), Qt::Key_Return);
        TypeText(dialog.TextEdit(), QStringLiteral("€"));
        // The euro sign has no CP932 code here, so OK must warn, name the character and leave the
        // dialog open.
        Click(ButtonNamed(dialog, QStringLiteral("OK")));
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("€")));
        // Removes just the euro sign; the new line before it stays and is why the expected text
        // ends in CR LF.
        QTest::keyClick(dialog.TextEdit(), Qt::Key_Backspace);
        Click(ButtonNamed(dialog, QStringLiteral("OK")));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const std::string text = TextCodec::Utf8ToCp932("あ") + "\r\n";
    // Fields that were not touched are written with their defaults: 0, 479, 1 and 7.
    Bytes expected = Page({-8, 0, 32767, 479, 1, 7}, true, text);
    EXPECT_EQ(dialog.Block(), expected);
    // The 64-byte head plus the closing NUL make 65. The text has two bytes for the letter and two
    // for the line end, so the block is 69 bytes long.
    EXPECT_EQ(dialog.Block().size(), text.size() + 65);
}
