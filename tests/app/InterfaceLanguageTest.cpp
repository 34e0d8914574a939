/*
 * Starts the program once per interface language and compares what its windows show with literal
 * texts. The tests that open windows load a translation, install it and only then call Start(),
 * because texts fetched while the windows are built go through the translators installed at that
 * moment. Japanese strings serve as the lookup keys, so a missing English entry can be found by
 * looking each text of the command table up, without any window. The language page is tested apart
 * from the rest, on a plain data record that it reads and writes back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>

#include "ApplicationFixture.h"
#include "app/THelpWindow.h"
#include "app/TMainFrame.h"
#include "dialogs/TLanguageDialog.h"
#include "dialogs/TMIDIOUTDialog.h"
#include "dialogs/TPropertySheet.h"
#include "dialogs/TQuantizeDialog.h"
#include "qtsettings/InterfaceLanguage.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"

namespace {
// The three tests that load a translation all look in this one directory.
const std::string translations = std::string(VARDEL_BIN_DIR) + "/translations";

// The cast matters where char is signed: a UTF-8 byte such as 0xE3 would then be negative and pass
// as smaller than 0x80. An empty text counts as ASCII.
bool IsAscii(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80)
            return false;
    return true;
}

// The search is recursive, so group boxes nested inside other widgets of the page are found too.
QStringList GroupTitles(QWidget& page)
{
    QStringList titles;
    for (QGroupBox* group : page.findChildren<QGroupBox*>())
        titles << group->title();
    return titles;
}
} // namespace

// Texts read from the running windows with the translators of each language
// installed as at start-up: the program's own and Qt's (the sheet's buttons).
TEST_F(ApplicationTest, WindowsShowTheChosenLanguage)
{
    struct Case {
        const char* language;
        const char* fileMenu;
        const char* quantizeItem;
        const char* newStatusTip;
        const char* metronomeGroup;
        const char* quantizeTitle;
        const char* quantizeStrength;
        const char* cancelButton;
        const char* languagePage;
    };
    // The quantize title reads the same in both rows; it is the strength message that tells the
    // two languages apart in that dialog.
    const Case cases[] = {
        {"ja", "ファイル(&F)", "クォンタイズ(&Q)", "新しい曲を作成します", "メトロノーム", "Quantize",
            "強さは0から100の整数で指定してください", "キャンセル", "言語"},
        {"en", "&File", "&Quantize...", "Creates a new song", "Metronome", "Quantize", "Enter a strength from 0 to 100",
            "Cancel", "Language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Outlives app.reset() at the foot of the loop, so the windows are gone before the
        // translation they were built with.
        InterfaceTranslation translation;
        ASSERT_TRUE(translation.Load(c.language, translations));
        translation.Install();
        Start();
        TMainFrame* frame = app->MainWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->menuBar()->actions().value(0)->text(), QString::fromUtf8(c.fileMenu));
        ASSERT_NE(frame->Action(Cmd::Quantize), nullptr);
        EXPECT_EQ(frame->Action(Cmd::Quantize)->text(), QString::fromUtf8(c.quantizeItem));
        EXPECT_EQ(frame->Action(Cmd::FileNew)->statusTip(), QString::fromUtf8(c.newStatusTip));

        TMIDIOUTDialog::TData midi;
        TMIDIOUTDialog::Devices devices;
        TMIDIOUTDialog midiPage(midi, devices);
        EXPECT_TRUE(GroupTitles(midiPage).contains(QString::fromUtf8(c.metronomeGroup)))
            << GroupTitles(midiPage).join(',').toStdString();

        TQuantizeDialog quantize(nullptr, TQuantizeDialog::TData(), 480);
        EXPECT_EQ(quantize.windowTitle(), QString::fromUtf8(c.quantizeTitle));
        EXPECT_EQ(quantize.StrengthMessage()->text(), QString::fromUtf8(c.quantizeStrength));

        // The page is added after Install(), since translate() resolves its text at the time of
        // the call.
        TPropertySheet sheet(QStringLiteral("sheet"), nullptr);
        TLanguageDialog::TData language;
        sheet.AddPage(new TLanguageDialog(language), QCoreApplication::translate("TSetupSheet", "言語"));
        QStringList buttons;
        for (QPushButton* button : sheet.findChildren<QPushButton*>())
            buttons << button->text();
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(c.cancelButton))) << buttons.join(',').toStdString();
        // Checks the lookup that supplied the page title, not the tab the sheet draws.
        EXPECT_EQ(QCoreApplication::translate("TSetupSheet", "言語"), QString::fromUtf8(c.languagePage));
        // Ends this language's program before the next pass calls Start() again.
        app.reset();
    }
}

// A Japanese text of the command table without an English entry shows up in
// the English interface untranslated: a new command whose texts were not marked
// for the translation tools, or not translated yet.
TEST(InterfaceLanguage, EveryCommandTextHasAnEnglishTranslation)
{
    // Loaded but not installed: the table is checked by asking this object directly.
    InterfaceTranslation english;
    ASSERT_TRUE(english.Load("en", translations));
    // Empty and plain ASCII texts need no entry and are skipped. For the others, getting the same
    // text back counts as a missing translation.
    auto check = [&](const char* text) {
        if (text[0] == '\0' || IsAscii(text))
            return;
        EXPECT_NE(english.Translate("CommandTable", text), text) << "no English for \"" << text << "\"";
    };
    for (const CommandInfo& command : AllCommands()) {
        check(command.text);
        check(command.hint);
    }
    for (const MenuPopup& popup : MainMenu())
        check(popup.title);
}

TEST(LanguagePage, ShowsAndStoresTheSetting)
{
    struct Case {
        const char* stored;
        int shown;
        int chosen;
        const char* result;
    };
    // The second row reads: "ja" opens at index 1, the user picks index 0, and Store() writes
    // "system".
    const Case cases[] = {
        {"system", 0, 2, "en"}, {"ja", 1, 0, "system"}, {"en", 2, 1, "ja"},
        {"fr", 0, 0, "system"}, // a value the page does not know shows and stores as the system's choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TLanguageDialog::TData data {c.stored};
        TLanguageDialog page(data);
        EXPECT_EQ(page.LanguageBox()->currentIndex(), c.shown);
        // In the "fr" row this sets the index already shown, so Qt signals no change and Store()
        // alone has to replace "fr" with "system".
        page.LanguageBox()->setCurrentIndex(c.chosen);
        page.Store();
        EXPECT_EQ(data.language, c.result);
    }
}

// Help opens the manual beside the main window, in the interface language, and
// a second Help raises the same window.
TEST_F(ApplicationTest, HelpShowsTheManualOfTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* documentTitle;
    };
    const Case cases[] = {{"ja", "Vardel ユーザーズマニュアル"}, {"en", "Vardel User's Manual"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        InterfaceTranslation translation;
        ASSERT_TRUE(translation.Load(c.language, translations));
        translation.Install();
        Start();
        TMainFrame* frame = app->MainWindow();
        frame->ExecuteCommand(Cmd::Help);
        frame->ExecuteCommand(Cmd::Help);
        // Only windows parented to the frame are found, so a second Help that built another one
        // would make the count 2.
        const QList<THelpWindow*> windows = frame->findChildren<THelpWindow*>();
        ASSERT_EQ(windows.size(), 1);
        EXPECT_TRUE(windows.front()->isVisible());
        EXPECT_EQ(windows.front()->Browser()->documentTitle(), QString::fromUtf8(c.documentTitle));
        EXPECT_TRUE(ui.messages.empty());
        app.reset();
    }
}
