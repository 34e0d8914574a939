/*
 * Turns the command line into one of two runs: a screenshot made by RunScreenshot, or the
 * interactive application with its event loop. Both share the opening steps: platform object,
 * fonts, arguments, then the translation. Bad arguments end the program with 2 and a failed
 * start-up with 1; otherwise the result of the run is returned.
 */
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Fonts.h"
#include "app/GuiGuard.h"
#include "app/QtUserInterface.h"
#include "app/Screenshot.h"
#include "app/TMainFrame.h"
#include "app/TVardelApplication.h"
#include "qtsettings/InterfaceLanguage.h"
#include "qtsettings/QtSettingsStore.h"
#include "views/TTrackMonitor.h"
#include "views/TrackWindowViews.h"

namespace {
void Usage()
{
    std::fprintf(stderr,
        "usage: vardel [--language ja|en] [SONG]\n"
        "       vardel --screenshot OUT.png [--command N] [--dialog COMMAND|opening|entry|menuN] [--language ja|en] "
        "[SONG]\n");
}
} // namespace

int main(int argc, char** argv)
{
    // A screenshot needs no display: render offscreen unless a platform was chosen.
    // This must be decided before the platform starts.
    for (int i = 1; i < argc; ++i) {
        // Both words of the test matter: the raw argv is read because the platform object does not
        // exist yet, and a value already in the environment wins.
        if (std::strcmp(argv[i], "--screenshot") == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    GuardedApplication platform(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardel"));
    InstallFontSubstitutes();

    // The platform has taken its own options out of the arguments by now.
    QStringList given = QCoreApplication::arguments();
    std::vector<std::string> arguments;
    ScreenshotOptions screenshot;
    std::string language; // --language: overrides the Language setting for this run
    for (int i = 1; i < given.size(); ++i) {
        const bool option = given[i] == QLatin1String("--screenshot") || given[i] == QLatin1String("--command")
            || given[i] == QLatin1String("--dialog") || given[i] == QLatin1String("--language");
        // Only a missing value is caught here. The next argument is taken whatever it looks like,
        // so "--screenshot --help" writes to a file named "--help" and shows no usage text.
        if (option && i + 1 >= given.size()) {
            std::fprintf(stderr, "vardel: %s needs a value\n", given[i].toLocal8Bit().constData());
            Usage();
            return 2;
        }
        if (given[i] == QLatin1String("--screenshot")) {
            screenshot.output = given[++i].toStdString();
        } else if (given[i] == QLatin1String("--command")) {
            const std::string value = given[++i].toStdString();
            // Zero is refused because the check after the loop reads a command of 0 as none given.
            if (!ParseWholeNumber(value, screenshot.command) || screenshot.command == 0) {
                std::fprintf(stderr, "vardel: --command %s: expects a command number\n", value.c_str());
                Usage();
                return 2;
            }
        } else if (given[i] == QLatin1String("--dialog")) {
            screenshot.dialog = given[++i].toStdString();
        } else if (given[i] == QLatin1String("--language")) {
            language = given[++i].toStdString();
            if (language != "ja" && language != "en") {
                std::fprintf(stderr, "vardel: --language %s: expects ja or en\n", language.c_str());
                Usage();
                return 2;
            }
        } else if (given[i] == QLatin1String("--help")) {
            Usage();
            return 0;
        } else {
            // Whatever matched no option lands here, unknown options included, and is passed on as
            // a song path.
            arguments.push_back(given[i].toStdString());
        }
    }
    // An empty output name marks a normal run, here and in the branches below.
    if ((screenshot.command || !screenshot.dialog.empty()) && screenshot.output.empty()) {
        std::fprintf(stderr, "vardel: --command and --dialog go with --screenshot\n");
        Usage();
        return 2;
    }
    // The language is chosen before the first window exists; a screenshot leaves
    // the user's settings alone and follows the locale unless told otherwise.
    if (language.empty())
        language = screenshot.output.empty() ? QtSettingsStore().ReadString("Language").value_or("system") : "system";
    // Declared before the store, the interface and the application, so it is destroyed after them
    // and stays usable while their windows exist. When loading fails the run goes on with the
    // Japanese source texts.
    InterfaceTranslation translation;
    if (!translation.Load(InterfaceLanguage::Choose(language, InterfaceLanguage::SystemLanguage())))
        std::fprintf(stderr, "vardel: no %s translation in %s; the interface stays Japanese\n",
            translation.Language().c_str(), InterfaceLanguage::TranslationsDir().c_str());
    translation.Install();
    if (!screenshot.output.empty()) {
        // RunScreenshot is given no application object, so the views are registered through a
        // callback that receives one.
        screenshot.registerViews = [](TVardelApplication& app) {
            RegisterTrackMonitor(app);
            RegisterTrackWindows(app);
        };
        return RunScreenshot(screenshot, arguments);
    }

    // The application keeps references to the store and the interface; locals are destroyed in
    // reverse order, so declaring these two first lets them outlive it.
    QtSettingsStore store;
    QtUserInterface ui;
    TVardelApplication application(store, ui);
    application.InitMainWindow();
    // Views are registered before InitInstance, because start-up can open views and a command
    // without a registered one is disabled.
    RegisterTrackMonitor(application);
    RegisterTrackWindows(application);
    ui.SetParent(application.MainWindow());
    application.MainWindow()->show();
    if (!application.InitInstance(arguments))
        return 1;
    int result = QApplication::exec();
    // Takes down the engine, the MIDI ports and the window while the platform, the store and the
    // interface still exist.
    application.DestroyMainWindow();
    return result;
}
