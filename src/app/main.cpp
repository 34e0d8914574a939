#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Fonts.h"
#include "app/QtUserInterface.h"
#include "app/Screenshot.h"
#include "app/TMainFrame.h"
#include "app/TVardelApplication.h"
#include "qtsettings/QtSettingsStore.h"
#include "views/TTrackMonitor.h"
#include "views/TrackWindowViews.h"

namespace {
void Usage()
{
    std::fprintf(stderr,
        "usage: vardel [SONG]\n"
        "       vardel --screenshot OUT.png [--command N] [--dialog COMMAND|opening|entry|menuN] [SONG]\n");
}
} // namespace

int main(int argc, char** argv)
{
    // A screenshot needs no display: render offscreen unless a platform was chosen.
    // This must be decided before the platform starts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication platform(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardel"));
    InstallFontSubstitutes();

    // The platform has taken its own options out of the arguments by now.
    QStringList given = QCoreApplication::arguments();
    std::vector<std::string> arguments;
    ScreenshotOptions screenshot;
    for (int i = 1; i < given.size(); ++i) {
        if (given[i] == QLatin1String("--screenshot") && i + 1 < given.size()) {
            screenshot.output = given[++i].toStdString();
        } else if (given[i] == QLatin1String("--command") && i + 1 < given.size()) {
            screenshot.command = given[++i].toInt();
        } else if (given[i] == QLatin1String("--dialog") && i + 1 < given.size()) {
            screenshot.dialog = given[++i].toStdString();
        } else if (given[i] == QLatin1String("--help")) {
            Usage();
            return 0;
        } else {
            arguments.push_back(given[i].toStdString());
        }
    }
    if (!screenshot.output.empty()) {
        screenshot.registerViews = [](TVardelApplication& app) {
            RegisterTrackMonitor(app);
            RegisterTrackWindows(app);
        };
        return RunScreenshot(screenshot, arguments);
    }

    QtSettingsStore store;
    QtUserInterface ui;
    TVardelApplication application(store, ui);
    application.InitMainWindow();
    RegisterTrackMonitor(application);
    RegisterTrackWindows(application);
    ui.SetParent(application.MainWindow());
    application.MainWindow()->show();
    if (!application.InitInstance(arguments))
        return 1;
    int result = QApplication::exec();
    application.DestroyMainWindow();
    return result;
}
