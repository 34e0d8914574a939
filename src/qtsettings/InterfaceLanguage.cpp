/*
 * Picks the interface language and translates messages and errors into it. The functions of the
 * namespace ask the translators installed in the application, whereas InterfaceTranslation looks
 * texts up in the translator it loaded itself, so its Translate methods work without Install. In
 * both, a message pattern is translated first and its arguments are filled in afterwards.
 */
#include "qtsettings/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>

#include "base/MessageText.h"
#include "base/Paths.h"
#include "base/VardelError.h"

namespace InterfaceLanguage {
// Only an exact "ja" or "en" setting decides; any other, the empty one included, leaves it to the
// system language. Japanese gives "ja", everything else "en", so "fr_FR" and an empty system
// language both end as English.
std::string Choose(const std::string& setting, const std::string& systemLanguage)
{
    if (setting == "ja" || setting == "en")
        return setting;
    // "ja", "ja_JP", "ja-JP", "ja_JP.UTF-8": the language part before any separator.
    const std::string language = systemLanguage.substr(0, systemLanguage.find_first_of("_-.@"));
    return language == "ja" ? "ja" : "en";
}

std::string SystemLanguage()
{
    // The first entry is the most preferred language and may carry a country, as in "ja-JP", which
    // Choose strips.
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? std::string() : languages.front().toStdString();
}

std::string TranslationsDir() { return Paths::Join(Paths::ExecutableDir(), "translations"); }

std::string TranslatedMessage(const MessageText& text)
{
    if (text.Source().empty())
        return MessageText::Fill(text.Source(), text.Arguments());
    // The lookup needs the unfilled pattern, since a text with its arguments already in place
    // would match no entry.
    const std::string pattern = QCoreApplication::translate("Messages", text.Source().c_str()).toStdString();
    return MessageText::Fill(pattern, text.Arguments());
}

std::string TranslatedError(const std::exception& error)
{
    // A VardelError carries its pattern and arguments apart; other exceptions offer only the
    // finished what() text as the key.
    if (const auto* own = dynamic_cast<const VardelError*>(&error))
        return TranslatedMessage(own->Message());
    return QCoreApplication::translate("Messages", error.what()).toStdString();
}
} // namespace InterfaceLanguage

bool InterfaceTranslation::Load(const std::string& wanted, const std::string& dir)
{
    // Destroying an old translator also takes it out of the application, so Install has to be
    // called again after each Load.
    language = wanted;
    program.reset();
    qt.reset();
    bool loaded = true;
    // Japanese loads no program file, and Translate then returns the source texts as they are.
    if (language != "ja") {
        program = std::make_unique<QTranslator>();
        if (!program->load(QString::fromStdString("vardel_" + language), QString::fromStdString(dir))) {
            program.reset();
            loaded = false;
        }
    }
    // Qt's own texts (file chooser, Yes/No, the overwrite question) are English
    // without a translation.
    qt = std::make_unique<QTranslator>();
    // A missing Qt translation is not reported: the result tells only about the program's own
    // file.
    if (!qt->load(QString::fromStdString("qtbase_" + language), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qt.reset();
    return loaded;
}

// Qt asks the translator installed last first, so the program's texts win over Qt's. Qt does not
// take ownership, so this object must live as long as the translations are wanted.
void InterfaceTranslation::Install()
{
    if (qt)
        QCoreApplication::installTranslator(qt.get());
    if (program)
        QCoreApplication::installTranslator(program.get());
}

std::string InterfaceTranslation::Translate(const char* context, const std::string& source) const
{
    if (!program)
        return source;
    const QString text = program->translate(context, source.c_str());
    // An empty result means the text has no translation, so the source is shown instead.
    return text.isEmpty() ? source : text.toStdString();
}

std::string InterfaceTranslation::Translate(const MessageText& text) const
{
    return MessageText::Fill(Translate("Messages", text.Source()), text.Arguments());
}

std::string InterfaceTranslation::Translate(const std::exception& error) const
{
    if (const auto* own = dynamic_cast<const VardelError*>(&error))
        return Translate(own->Message());
    return Translate("Messages", error.what());
}
