#include <QApplication>
#include <QDir>
#include <unistd.h>
#include <gtest/gtest.h>

#include "app/Fonts.h"
#include "app/GuiGuard.h"

// The GUI tests need one QApplication for the whole run, on the offscreen
// platform unless one was chosen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests must not reach real MIDI devices or a sound server.
    qputenv("VARDEL_MIDI_API", "alsa");
    // Autosaves of application objects made outside the fixture go to a folder of this run.
    const QByteArray data = QDir::tempPath().toUtf8() + "/vardel-app-tests-" + QByteArray::number(getpid());
    qputenv("XDG_DATA_HOME", data);
    ::testing::InitGoogleTest(&argc, argv);
    GuardedApplication application(argc, argv);
    InstallFontSubstitutes();
    const int result = RUN_ALL_TESTS();
    QDir(QString::fromUtf8(data)).removeRecursively();
    return result;
}
