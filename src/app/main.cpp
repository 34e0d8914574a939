#include <QApplication>
#include <QDialog>
#include <QTimer>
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

namespace {
void Usage()
{
    std::fprintf(stderr,
                 "usage: vardel [SONG]\n"
                 "       vardel --screenshot OUT.png [--dialog COMMAND] [SONG]\n");
}
}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments;
    ScreenshotOptions screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot.output = argv[++i];
        } else if (std::strcmp(argv[i], "--dialog") == 0 && i + 1 < argc) {
            screenshot.dialogCommand = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--help") == 0) {
            Usage();
            return 0;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    // A screenshot needs no display: render offscreen unless a platform was chosen.
    if (!screenshot.output.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication platform(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardel"));
    InstallFontSubstitutes();

    if (!screenshot.output.empty())
        return RunScreenshot(screenshot, arguments);

    auto store = std::make_unique<QtSettingsStore>();
    QtUserInterface ui;
    TVardelApplication application(*store, ui);
    application.InitMainWindow();
    ui.SetParent(application.MainWindow());
    application.MainWindow()->show();
    application.InitInstance(arguments);
    int result = platform.exec();
    application.DestroyMainWindow();
    return result;
}
