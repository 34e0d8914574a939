// Errors raised by the core reach the user in the interface language: the
// template of a message with runtime parts is translated and the same parts
// filled in, while the Japanese text stays the one the core builds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "app/GuiGuard.h"
#include "base/DynamicLibrary.h"
#include "base/VardelError.h"
#include "config/ModuleManager.h"
#include "config/Plugin.h"
#include "qtsettings/InterfaceLanguage.h"

namespace fs = std::filesystem;

namespace {
const std::string translations = std::string(VARDEL_BIN_DIR) + "/translations";

// A *.VPG that is no library, and the loader's own words about it.
struct BrokenPlugin {
    BrokenPlugin()
    {
        dir = fs::temp_directory_path() / ("vardel-core-messages-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "Broken.VPG").string();
        std::ofstream(path) << "not a shared object\n";
        DynamicLibrary library;
        EXPECT_FALSE(library.Open(path));
        loaderError = library.Error();
    }
    ~BrokenPlugin() { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
    std::string loaderError;
};

std::string Shown(const std::function<void()>& raise)
{
    std::string shown;
    GuiGuard::SetReporter([&shown](const std::string& text) { shown = text; });
    EXPECT_FALSE(GuiGuard::Run(raise));
    GuiGuard::SetReporter(nullptr);
    return shown;
}
} // namespace

TEST(CoreMessagesLanguage, ErrorsFromTheCoreAreShownInTheInterfaceLanguage)
{
    BrokenPlugin broken;
    ASSERT_FALSE(broken.loaderError.empty());
    ModuleManager modules;
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string japanese; // what() and the Japanese interface, byte for byte
        std::string english;
    };
    const Case cases[] = {
        {"a plug-in that is no library", [&] { Plugin plugin(broken.path); },
            broken.path + ": 無効なモジュールです (" + broken.loaderError + ")",
            broken.path + ": not a valid plug-in (" + broken.loaderError + ")"},
        {"a module number nobody has", [&] { modules.FindModule(99, false); }, "要求されたモジュールが見つかりません",
            "The requested module was not found"},
    };
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        InterfaceTranslation translation;
        ASSERT_TRUE(translation.Load(language, translations));
        translation.Install();
        const bool english = std::string(language) == "en";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            try {
                c.raise();
                ADD_FAILURE() << "nothing was raised";
            } catch (const VardelError& error) {
                EXPECT_EQ(error.what(), c.japanese);
                // The command-line front end reads its translator directly.
                EXPECT_EQ(translation.Translate(error), english ? c.english : c.japanese);
            }
            // The message box of the user-interface thread's guard.
            EXPECT_EQ(Shown(c.raise), english ? c.english : c.japanese);
        }
        // The translators go with `translation`; the next language starts clean.
    }
}
