#include <QApplication>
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
    ::testing::InitGoogleTest(&argc, argv);
    GuardedApplication application(argc, argv);
    InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
