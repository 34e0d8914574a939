/*
 * Checks how the text dialog turns an event's bytes into editable text and back. Texts and lyrics
 * are Shift-JIS blocks closed by a NUL, exclusives are shown as hex tokens. Cases build an event
 * with Block, let a lambda type and press keys under RunModal, and compare the bytes in Data()
 * afterwards. Input that cannot be stored leaves the dialog open, the data as it was and one
 * message naming the culprit, which Driven collects.
 */
#include "dialogs/TTextDialog.h"

#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "EventDialogDriving.h"
#include "base/TextCodec.h"
#include "config/DataTemplate.h"
#include "model/EventBase.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Builds a block in its stored form, with the closing NUL. Passing false for `nul` gives a block
// that lacks it, which the dialog must still read and must complete on OK.
Bytes Cp932(const std::string& utf8, bool nul = true)
{
    const std::string bytes = TextCodec::Utf8ToCp932(utf8);
    Bytes block(bytes.begin(), bytes.end());
    if (nul)
        block.push_back(0);
    return block;
}

// Every block gets position 7, 240, which the location edit shows as "   7:0240".
TTextDialog::TData Block(uint8_t kind, Bytes data)
{
    TTextDialog::TData event;
    event.position = {7, 240};
    event.kind = kind;
    event.data = std::move(data);
    return event;
}

// A dialog whose refusals are collected rather than shown.
struct Driven {
    explicit Driven(const TTextDialog::TData& event) : dialog(nullptr, event)
    {
        // The handler keeps `this`, so a Driven must stay where it was built: a copied or moved
        // one would still report into the old object.
        dialog.SetWarning([this](QWidget*, const QString& message) { warnings.push_back(message); });
    }
    TTextDialog dialog;
    std::vector<QString> warnings;
};
} // namespace

TEST(TextDialog, ShowsTheBlockOfEachForm)
{
    struct Case {
        const char* what;
        TTextDialog::TData event;
        QString title, text;
        bool locationEnabled;
    };
    // The shown text ends at the first NUL, so {a, b, 0, c, 0} gives "ab". Without a NUL it runs
    // to the last byte, and an empty block gives an empty text. Of the three kinds only the plain
    // text has its location locked.
    const std::vector<Case> cases = {
        {"text", Block(EVENT_TEXT, Cp932("前奏 intro")), "Text", "前奏 intro", false},
        {"lyric", Block(EVENT_LYRIC, Cp932("さくら")), "Lyrics", "さくら", true},
        {"text without its NUL", Block(EVENT_TEXT, Cp932("abc", false)), "Text", "abc", false},
        {"lyric cut by an early NUL", Block(EVENT_LYRIC, {'a', 'b', 0, 'c', 0}), "Lyrics", "ab", true},
        {"empty block", Block(EVENT_TEXT, {}), "Text", "", false},
        {"exclusive", Block(EVENT_EXCLUSIVE, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}), "Exclusive",
            "0xF0 0x41 0x10 0x42 0x12 0xF7", true},
    };
    for (const Case& c : cases) {
        TTextDialog dialog(nullptr, c.event);
        EXPECT_EQ(dialog.windowTitle(), c.title) << c.what;
        EXPECT_EQ(dialog.TextEdit()->text(), c.text) << c.what;
        EXPECT_EQ(dialog.LocationEdit()->text(), "   7:0240") << c.what;
        EXPECT_EQ(dialog.LocationEdit()->isEnabled(), c.locationEnabled) << c.what;
    }
}

TEST(TextDialog, OkStoresTheTypedTextOrRefusesIt)
{
    struct Case {
        const char* what;
        TTextDialog::TData event;
        std::function<void(TTextDialog&)> drive;
        int result; // -1: left open by OK
        // After a refusal or Escape these are the bytes the event came with.
        Bytes stored;
        QString warning; // part of the refusal's text; empty: none
    };
    // The inner lambda captures by value because it runs later from the case list, when the `text`
    // passed here no longer exists.
    auto typeThenOk = [](const QString& text) {
        return [=](TTextDialog& d) {
            Retype(d.TextEdit(), text);
            QTest::keyClick(d.TextEdit(), Qt::Key_Return);
        };
    };
    // Expected from "0xF0 0x7E 7FH 9 1 0xF7": a 0x prefix, a closing H and bare digits may be
    // mixed in one text.
    const Bytes sysex = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // "why?" must be accepted, so a refusal cannot rest on finding a question mark among the
    // converted bytes. An empty text is not an empty block: it is stored as a single NUL.
    const std::vector<Case> cases = {
        {"lyric typed", Block(EVENT_LYRIC, Cp932("a")), typeThenOk("はる"), QDialog::Accepted, Cp932("はる"), ""},
        {"text gains its NUL", Block(EVENT_TEXT, Cp932("abc", false)), typeThenOk("abc"), QDialog::Accepted,
            Cp932("abc"), ""},
        {"empty text", Block(EVENT_TEXT, Cp932("x")), typeThenOk(""), QDialog::Accepted, Bytes {0}, ""},
        {"a question mark is a character", Block(EVENT_TEXT, Cp932("x")), typeThenOk("why?"), QDialog::Accepted,
            Cp932("why?"), ""},
        {"no Shift-JIS form", Block(EVENT_LYRIC, Cp932("a")),
            [](TTextDialog& d) {
                Retype(d.TextEdit(), "ok ");
                // One key event carrying both halves, as an input method sends it.
                QTest::sendKeyEvent(QTest::Click, d.TextEdit(), Qt::Key_unknown, QStringLiteral("😀"), Qt::NoModifier);
                // The emoji takes two QChars. Seeing it whole here makes sure that the refusal is
                // about the full character and not about a stray half.
                EXPECT_EQ(d.TextEdit()->text(), QStringLiteral("ok 😀"));
                QTest::keyClick(d.TextEdit(), Qt::Key_Return);
            },
            -1, Cp932("a"), "😀"},
        {"Thai refused in a text", Block(EVENT_TEXT, Cp932("a")), typeThenOk("タイ語ก"), -1, Cp932("a"), "ก"},
        {"exclusive typed", Block(EVENT_EXCLUSIVE, {}), typeThenOk("0xF0 0x7E 7FH 9 1 0xF7"), QDialog::Accepted, sysex,
            ""},
        {"exclusive bad token named", Block(EVENT_EXCLUSIVE, sysex), typeThenOk("0xF0 41H zz 10H 0xF7"), -1, sysex,
            "zz"},
        {"Thai refused in an exclusive", Block(EVENT_EXCLUSIVE, sysex), typeThenOk("0xF0 ก 0xF7"), -1, sysex, "ก"},
        {"Escape", Block(EVENT_TEXT, Cp932("abc")),
            [](TTextDialog& d) {
                Retype(d.TextEdit(), "changed");
                QTest::keyClick(d.TextEdit(), Qt::Key_Escape);
            },
            QDialog::Rejected, Cp932("abc"), ""},
    };
    for (const Case& c : cases) {
        Driven driven(c.event);
        EXPECT_EQ(RunModal(driven.dialog, [&] { c.drive(driven.dialog); }), c.result) << c.what;
        EXPECT_EQ(driven.dialog.Data().data, c.stored) << c.what;
        // Neither OK nor a refusal may move the event.
        EXPECT_EQ(driven.dialog.Data().position, c.event.position) << c.what;
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(driven.warnings.empty()) << c.what;
        } else {
            // An ASSERT, because the next line reads element 0.
            ASSERT_EQ(driven.warnings.size(), 1u) << c.what;
            EXPECT_TRUE(driven.warnings[0].contains(c.warning)) << c.what << " " << driven.warnings[0].toStdString();
        }
    }
}

TEST(TextDialog, BadTokenIsSelectedAndCanBeMended)
{
    const Bytes sysex = {0xF0, 0x43, 0x10, 0xF7};
    Driven driven(Block(EVENT_EXCLUSIVE, {}));
    const int result = RunModal(driven.dialog, [&] {
        QLineEdit* edit = driven.dialog.TextEdit();
        Retype(edit, "0xF0 43H q1 0xF7");
        QTest::keyClick(edit, Qt::Key_Return);
        // A failed ASSERT leaves only this lambda; the checks after RunModal still run.
        ASSERT_TRUE(driven.dialog.isVisible());
        EXPECT_EQ(edit->selectedText(), "q1");
        TypeText(edit, "10H"); // replaces the selected token
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(driven.dialog.Data().data, sysex);
    // The one message is from q1; the second Return added none.
    EXPECT_EQ(driven.warnings.size(), 1u);
}

TEST(TextDialog, LongExclusiveIsShownAndStoredWhole)
{
    // 7000 bytes: far beyond one template's 290 bytes and, as text, beyond 32768 characters.
    Bytes sysex = {0xF0, 0x43, 0x00};
    // Stops one short of 7000 to leave room for the closing 0xF7. The remainder by 128 keeps the
    // filler below 0x80, as MIDI requires of data bytes inside an exclusive.
    while (sysex.size() < 6999)
        sysex.push_back(static_cast<uint8_t>(sysex.size() % 128));
    sysex.push_back(0xF7);
    Driven driven(Block(EVENT_EXCLUSIVE, sysex));
    // Four characters a byte and a space between them give 7000 * 5 - 1 = 34999. A QLineEdit holds
    // 32767 by default, so a limit left alone would cut the text.
    EXPECT_GT(driven.dialog.TextEdit()->text().size(), 32768);
    EXPECT_TRUE(driven.dialog.TextEdit()->text().endsWith("0xF7"));
    EXPECT_EQ(RunModal(driven.dialog, [&] { Click(ButtonNamed(driven.dialog, "OK")); }), QDialog::Accepted);
    EXPECT_EQ(driven.dialog.Data().data, sysex);
    EXPECT_TRUE(driven.warnings.empty());

    // The ordinary compile still holds a template to its 290 bytes.
    EXPECT_TRUE(CompileTemplate(driven.dialog.TextEdit()->text().toStdString()).full);
    // The compile stops at the capacity and sets `full`, rather than returning all 7000 bytes.
    EXPECT_EQ(CompileTemplate(driven.dialog.TextEdit()->text().toStdString()).bytes.size(), TemplateCode::Capacity);
}
