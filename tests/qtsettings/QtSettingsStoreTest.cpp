/*
 * Writes settings through QtSettingsStore and reads them back through a new store on the same
 * file, checking numbers, texts, raw bytes, a whole Config and the window rectangle. A private
 * configuration directory is created during static initialisation, and the files used by the tests
 * lie below it. Tests of the fixture name their own file, while the last test leaves the choice of
 * the path to the store.
 */
#include "config/Config.h"
#include "config/MainFrameRect.h"
#include "config/MemoryFileSource.h"
#include "qtsettings/QtSettingsStore.h"
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
// QSettings finds the user's configuration directory once per process, so the
// private directory must be in place before main() runs.
std::string MakeConfigHome()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vardel-qtsettings-XXXXXX";
    const char* dir = mkdtemp(pattern);
    std::string home = dir ? dir : "/tmp";
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    return home;
}
// Defined before the cleanup object, so it is destroyed after it and the path is still valid in
// that destructor.
const std::string kConfigHome = MakeConfigHome();
// Removes the private directory when the test process ends.
struct ConfigHomeCleanup {
    ~ConfigHomeCleanup() { QDir(QString::fromStdString(kConfigHome)).removeRecursively(); }
} cleanup;

struct QtSettingsStoreTest : ::testing::Test {
    // The test name in the path keeps one test's values from being read by another.
    QString file = QString::fromStdString(kConfigHome) + "/store-"
        + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini";
    void TearDown() override { QFile::remove(file); }
};
} // namespace

TEST_F(QtSettingsStoreTest, ValuesSurviveReopening)
{
    const std::string text = "a,b;c=d \"q\" \xE8\xA1\xA8 \\ end "; // commas, INI syntax, UTF-8, trailing blank
    // Includes a zero byte, a line feed and '=', which would be cut or misread if the bytes were
    // stored as plain INI text.
    const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x0A, 0x3D, 0x40};
    {
        // The block ends this store before the file is opened again, so the values below are read
        // by a new object.
        QtSettingsStore store(file);
        store.WriteNumber("PORTA", -2);
        store.WriteNumber("inmask", 0x7FFFFFFF);
        store.WriteString("History0", text);
        store.WriteString("History1", "");
        store.WriteString("History2", "123");
        store.WriteBytes("MainFrame", bytes);
        store.Flush();
    }
    QtSettingsStore store(file);
    EXPECT_EQ(store.ReadNumber("PORTA"), -2);
    EXPECT_EQ(store.ReadNumber("inmask"), 0x7FFFFFFF);
    EXPECT_EQ(store.ReadString("History0"), text);
    // An empty text must differ from a missing key, which yields no value at all, as "missing"
    // does below.
    EXPECT_EQ(store.ReadString("History1"), ""); // present but empty
    EXPECT_EQ(store.ReadString("History2"), "123");
    EXPECT_EQ(store.ReadBytes("MainFrame"), bytes);
    EXPECT_FALSE(store.ReadNumber("missing"));
    EXPECT_FALSE(store.ReadString("missing"));
    EXPECT_FALSE(store.ReadBytes("missing"));
    EXPECT_FALSE(store.ReadNumber("History0"));  // a text is not a number
    EXPECT_FALSE(store.ReadNumber("MainFrame")); // nor are raw bytes
    EXPECT_FALSE(store.ReadBytes("PORTA"));
    EXPECT_FALSE(store.ReadString("MainFrame"));
}

TEST_F(QtSettingsStoreTest, ConfigRoundTrip)
{
    // Left empty, so the loaded values can come from the store alone and not from a "vardel.ini".
    MemoryFileSource files;
    Config config;
    config.PORTB = 3;
    config.PORTBName = "Synth \xE9\x9F\xB3\xE6\xBA\x90";
    config.inthru = false;
    config.metro1 = 76;
    config.MidiApi = "jack";
    config.AddToHistory("/home/u/\xE6\x9B\xB2.vdl");
    {
        QtSettingsStore store(file);
        config.SaveSettings(store);
        // The second value is the top edge and the fourth the height. The negative top checks that
        // the sign survives, as for a window partly above the screen.
        MainFrameRect {10, -20, 800, 600}.Write(store);
    }
    QtSettingsStore store(file);
    Config loaded;
    loaded.LoadSettings(store, "vardel.ini", &files);
    EXPECT_EQ(loaded.PORTB, 3);
    EXPECT_EQ(loaded.PORTBName, config.PORTBName);
    EXPECT_FALSE(loaded.inthru);
    EXPECT_EQ(loaded.metro1, 76);
    EXPECT_EQ(loaded.MidiApi, "jack");
    EXPECT_EQ(loaded.History, config.History);
    std::optional<MainFrameRect> rect = MainFrameRect::Read(store);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->top, -20);
    EXPECT_EQ(rect->height, 600);
}

TEST(QtSettingsStoreLocation, UserScopeFileOfTheProgram)
{
    // Without a path the store picks its own file, which must follow the XDG_CONFIG_HOME set
    // above.
    QtSettingsStore store;
    QString expected = QString::fromStdString(kConfigHome) + "/ZP/MIDI Sequencer Vardel.ini";
    EXPECT_EQ(store.FileName().toStdString(), expected.toStdString());
    store.WriteNumber("DefaultModule", 48);
    store.Flush();
    EXPECT_TRUE(QFileInfo::exists(expected));
    QtSettingsStore again;
    EXPECT_EQ(again.ReadNumber("DefaultModule"), 48);
    // This name is fixed and not made per test, so the file is removed here by hand.
    QFile::remove(expected);
}
