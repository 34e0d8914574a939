#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include "app/Fonts.h"

// The fonts the program's texts name resolve to the installed IPA fonts.
TEST(Fonts, JapaneseFontNamesResolveToTheIpaFonts)
{
    InstallFontSubstitutes();
    struct Case {
        const char* requested;
        const char* family;
        bool fixedPitch;
    };
    const Case cases[] = {{"ＭＳ ゴシック", "IPAGothic", true}, {"ＭＳ Ｐゴシック", "IPAPGothic", false}};
    for (const Case& c : cases) {
        QFont font(QString::fromUtf8(c.requested));
        font.setPixelSize(12);
        QFontInfo info(font);
        EXPECT_TRUE(
            info.family().startsWith(QString::fromLatin1(c.family)) || info.family().startsWith(QStringLiteral("IPA")))
            << c.requested << " -> " << info.family().toStdString();
        // The fixed-pitch face gives "i" and "W" the same advance; the proportional one does not.
        QFontMetrics metrics(font);
        EXPECT_EQ(
            metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W')), c.fixedPitch)
            << c.requested << " -> " << info.family().toStdString();
    }
}
