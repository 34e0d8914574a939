#pragma once
#include <QTranslator>
#include <exception>
#include <memory>
#include <string>

class MessageText;

// The language of the interface. The program's source texts are Japanese, so
// Japanese needs no translation of its own; English comes from
// translations/vardel_en.qm beside the executable, and Qt's own dialogs and
// buttons from Qt's shipped translations.
namespace InterfaceLanguage {
// "ja" or "en" for the `Language` setting ("system", "ja", "en"; anything else
// counts as "system") and the user's interface language (a locale name such as
// "ja_JP", "ja-JP", "en_GB.UTF-8", "C"): "system" picks Japanese for a Japanese
// locale and English otherwise.
std::string Choose(const std::string& setting, const std::string& systemLanguage);
// The first of the user's interface languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
std::string SystemLanguage();
// Where the program's .qm files are: translations/ in the executable's directory.
std::string TranslationsDir();

// A message of the core as the application's installed translators give it
// (UTF-8): the template translated in the context "Messages", then its
// arguments filled in. Without a translation it is the message as the core
// fills it.
std::string TranslatedMessage(const MessageText& text);
// The text of an error the same way: a VardelError's message, the translated
// what() of any other exception.
std::string TranslatedError(const std::exception& error);
} // namespace InterfaceLanguage

// The translators of one language, for the rest of the run. Install() puts them
// into the application (QCoreApplication must exist); Translate() reads the
// program's translator directly, for a front end without an application object.
class InterfaceTranslation {
public:
    // Loads vardel_<language>.qm from dir (none for "ja") and Qt's qtbase_<language>.qm.
    // False when the program's translation file is missing or unreadable.
    bool Load(const std::string& language, const std::string& dir = InterfaceLanguage::TranslationsDir());
    void Install();
    // The translation of a source text, or the text itself when there is none.
    std::string Translate(const char* context, const std::string& source) const;
    // A message of the core or an error's text, as TranslatedMessage and TranslatedError do.
    std::string Translate(const MessageText& text) const;
    std::string Translate(const std::exception& error) const;
    const std::string& Language() const { return language; }

private:
    std::string language = "ja";
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
};
