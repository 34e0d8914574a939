#include "qtsettings/InterfaceLanguage.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>

TEST(InterfaceLanguage, SettingAndLocaleChooseTheLanguage)
{
    struct Case {
        const char* setting;
        const char* systemLanguage;
        const char* chosen;
    };
    const Case cases[] = {
        {"system", "ja_JP", "ja"}, {"system", "ja-JP", "ja"}, {"system", "ja", "ja"}, {"system", "ja_JP.UTF-8", "ja"},
        {"system", "en_US", "en"}, {"system", "de-DE", "en"}, {"system", "C", "en"}, {"system", "", "en"},
        {"system", "jam", "en"},                                           // a language code that only starts with "ja"
        {"ja", "en_US", "ja"}, {"en", "ja_JP", "en"}, {"", "ja_JP", "ja"}, // never set: as "system"
        {"fr", "en_GB", "en"}, // a value the program does not know: as "system"
        {"EN", "ja_JP", "ja"}, // values are exact
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterfaceLanguage::Choose(c.setting, c.systemLanguage), c.chosen)
            << c.setting << " / " << c.systemLanguage;
}

// The English translation built beside the executables: texts of the core, the
// command table and the windows come out in English; without it the Japanese
// source texts stay as they are.
TEST(InterfaceLanguage, TranslationOfTheBuildTurnsSourceTextsIntoEnglish)
{
    InterfaceTranslation english;
    ASSERT_TRUE(english.Load("en", std::string(VARDEL_BIN_DIR) + "/translations"));
    struct Case {
        const char* context;
        const char* source;
        const char* english;
    };
    const Case cases[] = {
        {"Messages", "読み込みエラーもしくはフォーマット不正", "The file cannot be read, or its format is wrong"},
        {"CommandTable", "クォンタイズ(&Q)", "&Quantize..."},
        {"CommandTable", "ファイル(&F)", "&File"},
        {"TTrackWindow", "Track Window", "Track Window"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(english.Translate(c.context, c.source), c.english) << c.source;
    EXPECT_EQ(english.Translate("Messages", "a text nobody translated"), "a text nobody translated");

    InterfaceTranslation japanese;
    EXPECT_TRUE(japanese.Load("ja", std::string(VARDEL_BIN_DIR) + "/translations"));
    EXPECT_EQ(japanese.Translate("CommandTable", "クォンタイズ(&Q)"), "クォンタイズ(&Q)");

    InterfaceTranslation missing;
    EXPECT_FALSE(missing.Load("en", ::testing::TempDir() + "/no-translations-here"));
    EXPECT_EQ(missing.Translate("CommandTable", "クォンタイズ(&Q)"), "クォンタイズ(&Q)");
}
