// One QApplication for the whole test program, on the offscreen platform unless
// another one was chosen.
#include <QApplication>
#include <QDir>
#include <unistd.h>
#include <gtest/gtest.h>
#include <memory>

#include "app/Fonts.h"
#include "app/GuiGuard.h"

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Autosaves of the application objects go to a folder of this run, never the user's.
        qputenv("XDG_DATA_HOME", QDir::tempPath().toUtf8() + "/vardel-views-tests-" + QByteArray::number(getpid()));
        application = std::make_unique<GuardedApplication>(argc, argv);
        InstallFontSubstitutes();
    }
    void TearDown() override
    {
        application.reset();
        QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))).removeRecursively();
    }

private:
    int argc = 1;
    char name[16] = "views_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
