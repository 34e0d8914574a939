/*
 * Checks that Config takes its values from two sources, the settings store and an ini file with
 * the user gauges, and falls back to defaults where they are silent. Both sources live in memory,
 * so the fixture tests leave the user's real settings alone. A test fills the store first and then
 * calls Load(), which supplies the ini text and starts the reading. The window rectangle goes to
 * the same store, but through MainFrameRect instead of Config.
 */
#include "config/Config.h"
#include "config/MainFrameRect.h"
#include "config/MemoryFileSource.h"
#include "config/MemorySettingsStore.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// googletest builds a new fixture for each test, so store, files and config start afresh every
// time.
struct ConfigTest : ::testing::Test {
    MemorySettingsStore store;
    MemoryFileSource files;
    Config config;

    // Can be called again within a test: the new text takes the place of the old one under the
    // same name. Values meant to be read from the store must be written before the call.
    void Load(const std::string& ini = "")
    {
        files.Add("bin/vardel.ini", ini);
        config.LoadSettings(store, "bin/vardel.ini", &files);
    }
};

std::string Path(int i) { return "/songs/s" + std::to_string(i) + ".vdl"; }
} // namespace

TEST_F(ConfigTest, FirstStartWithoutStoredValues)
{
    // With the store empty and the ini file gone, both sources are silent; a missing file must
    // lead to defaults and not to a failure.
    files.Remove("bin/vardel.ini");
    config.LoadSettings(store, "bin/vardel.ini", &files);
    EXPECT_EQ(config.PORTA, -1);
    EXPECT_EQ(config.PORTB, -2);
    EXPECT_EQ(config.PORTC, -2);
    EXPECT_EQ(config.PORTD, -2);
    EXPECT_EQ(config.inport, 0);
    EXPECT_EQ(config.inch, 0);
    EXPECT_TRUE(config.inthru);
    EXPECT_EQ(config.inmask, 383);
    EXPECT_EQ(config.noanime, 0);
    EXPECT_EQ(config.DefaultModule, 35);
    EXPECT_EQ(config.metro1, 22);
    EXPECT_EQ(config.metro2, 21);
    for (const std::string& h : config.History)
        EXPECT_EQ(h, "");
    for (const Config::UserGauge& g : config.UserGauges) {
        EXPECT_EQ(g.Title, "Mod");
        EXPECT_EQ(g.Control, 1);
        EXPECT_EQ(g.Min, 0);
        EXPECT_EQ(g.Max, 127);
        EXPECT_EQ(g.Offset, 0);
    }
    EXPECT_EQ(config.MidiApi, "");
    EXPECT_EQ(config.AudioDriver, "");
    EXPECT_EQ(config.Language, "system");
    // No sound font has been stored, yet the path is not empty: SoundFontPath() supplies a
    // fallback.
    EXPECT_FALSE(config.SoundFontPath().empty());
    EXPECT_TRUE(config.HistoryMenu().empty());
}

TEST_F(ConfigTest, StoredValuesAreReadByTheirNames)
{
    // Each number differs from its default in the first test, so a value that was not read cannot
    // pass by chance.
    const std::pair<const char*, int32_t> numbers[]
        = {{"PORTA", 3}, {"PORTB", -1}, {"PORTC", 0}, {"PORTD", 7}, {"inport", -1}, {"inch", 9}, {"inmask", 0x55},
            {"noanime", 1}, {"DefaultModule", 48}, {"metro1", 37}, {"metro2", 42}};
    for (const auto& [name, value] : numbers)
        store.WriteNumber(name, value);
    store.WriteNumber("inthru", 5); // any nonzero value reads as on
    store.WriteString("History0", "/a.vdl");
    store.WriteString("History9", "/z.vdl");
    store.WriteString("PORTBName", "FLUID Synth");
    store.WriteString("inportName", "Keyboard");
    store.WriteString("MidiApi", "jack");
    store.WriteString("SoundFont", "/x.sf2");
    store.WriteString("AudioDriver", "pulseaudio");
    store.WriteString("Language", "en");
    // Replaces the 37 stored above by a string. The value expected below is the default 22, not
    // 37.
    store.WriteString("metro1", "not a number"); // wrong type: keeps the default
    Load();
    EXPECT_EQ(config.PORTA, 3);
    EXPECT_EQ(config.PORTB, -1);
    EXPECT_EQ(config.PORTC, 0);
    EXPECT_EQ(config.PORTD, 7);
    EXPECT_EQ(config.inport, -1);
    EXPECT_EQ(config.inch, 9);
    EXPECT_EQ(config.inmask, 0x55);
    EXPECT_EQ(config.noanime, 1);
    EXPECT_EQ(config.DefaultModule, 48);
    EXPECT_EQ(config.metro1, 22);
    EXPECT_EQ(config.metro2, 42);
    // The default is on too, so this only shows that 5 is not read as off.
    EXPECT_TRUE(config.inthru);
    EXPECT_EQ(config.History[0], "/a.vdl");
    EXPECT_EQ(config.History[9], "/z.vdl");
    // Ports are counted from 0 here, so 1 is PORTB.
    EXPECT_EQ(config.PortName(1), "FLUID Synth");
    EXPECT_EQ(config.inportName, "Keyboard");
    EXPECT_EQ(config.MidiApi, "jack");
    EXPECT_EQ(config.SoundFontPath(), "/x.sf2");
    EXPECT_EQ(config.AudioDriver, "pulseaudio");
    EXPECT_EQ(config.Language, "en");
}

TEST_F(ConfigTest, SaveWritesEveryValueAndLoadsBackTheSame)
{
    Load();
    config.PORTC = 2;
    config.PORTCName = "USB MIDI";
    // The false here and the 0 below could be mistaken for unset values; both must survive the
    // round trip.
    config.inthru = false;
    config.DefaultModule = 0;
    config.AddToHistory("/x.vdl");
    config.SoundFont = "/sf/a.sf2";
    config.Language = "ja";
    config.SaveSettings(store);
    EXPECT_EQ(store.ReadString("Language"), "ja");
    EXPECT_EQ(store.ReadNumber("inthru"), 0);
    // An unused slot is written as an empty string; a missing one would give no value and fail the
    // comparison.
    EXPECT_EQ(store.ReadString("History1"), "");
    // The window rectangle is not Config's to write; MainFrameRect keeps it under this name.
    EXPECT_FALSE(store.Contains("MainFrame"));
    for (const char* name : {"PORTA", "PORTB", "PORTC", "PORTD", "inport", "inch", "inthru", "inmask", "noanime",
             "DefaultModule", "metro1", "metro2"})
        EXPECT_TRUE(store.ReadNumber(name).has_value()) << name;
    // Asks only whether a value is present, so empty strings pass.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(store.ReadString("History" + std::to_string(i))) << i;

    // A new object, so the values must come from the store and cannot be left over in config.
    Config again;
    again.LoadSettings(store, "bin/vardel.ini", &files);
    EXPECT_EQ(again.PORTC, 2);
    EXPECT_EQ(again.PORTCName, "USB MIDI");
    EXPECT_FALSE(again.inthru);
    EXPECT_EQ(again.DefaultModule, 0);
    EXPECT_EQ(again.History[0], "/x.vdl");
    EXPECT_EQ(again.SoundFont, "/sf/a.sf2");
    EXPECT_EQ(again.Language, "ja");
}

TEST_F(ConfigTest, HistoryMovesToTheFrontAndDropsTheOldest)
{
    // Counting down makes s0 the newest entry, at the front, and s9 the oldest.
    for (int i = 9; i >= 0; --i)
        config.AddToHistory(Path(i)); // s0 first ... s9 last
    config.AddToHistory(Path(2));     // third entry moves to the front
    std::array<std::string, 10> expected
        = {Path(2), Path(0), Path(1), Path(3), Path(4), Path(5), Path(6), Path(7), Path(8), Path(9)};
    EXPECT_EQ(config.History, expected);

    // The list becomes new, s2, s0, s1, s3 to s8, and s9 is gone.
    config.AddToHistory("/songs/new.vdl"); // an eleventh file drops the oldest
    EXPECT_EQ(config.History[0], "/songs/new.vdl");
    EXPECT_EQ(config.History[1], Path(2));
    EXPECT_EQ(config.History[9], Path(8));

    // s5 is taken out at index 6 and the new spelling goes to the front, so the list stays at ten
    // entries with s8 last. Without a match s8 would have dropped out.
    config.AddToHistory("/SONGS/S5.VDL"); // differs only in letter case
    EXPECT_EQ(config.History[0], "/SONGS/S5.VDL");
    EXPECT_EQ(std::count(config.History.begin(), config.History.end(), Path(5)), 0);
    EXPECT_EQ(config.History[9], Path(8));

    // The argument is an element of the list itself, which must not be lost or doubled while the
    // list is rearranged.
    config.AddToHistory(config.History[0]); // the first entry stays put
    EXPECT_EQ(config.History[0], "/SONGS/S5.VDL");
    EXPECT_EQ(config.History[1], "/songs/new.vdl");
}

TEST_F(ConfigTest, HistoryMenuItems)
{
    // Slots 1 and 2 stay empty and give no item, but the numbering keeps to the slot: slot 3
    // becomes command 20000 + 3 and its text begins with &3.
    config.History[0] = "/a.vdl";
    config.History[3] = "/b.mid";
    auto items = config.HistoryMenu();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].command, 20000);
    EXPECT_EQ(items[0].text, "&0./a.vdl");
    EXPECT_EQ(items[1].command, 20003);
    EXPECT_EQ(items[1].text, "&3./b.mid");
}

TEST_F(ConfigTest, UserGaugesFromTheIniFile)
{
    Load("[User Gauge 1]\nControl=7\n"
         "[User Gauge 2]\nTitle=\x83\x70\x83\x93\nControl=10\nMin=-64\nMax=63\nOffset=64\n"
         "[User Gauge 3]\nControl=99\n");
    const Config::UserGauge& first = config.UserGauges[0];
    // The section exists but has no Title, so the title is empty; Mod applies when the whole
    // section is missing. Min, Max and Offset still fall back to 0, 127 and 0.
    EXPECT_EQ(first.Title, "");
    EXPECT_EQ(first.Min, 0);
    EXPECT_EQ(first.Max, 127);
    EXPECT_EQ(first.Offset, 0);
    EXPECT_EQ(first.Control, 7);
    const Config::UserGauge& second = config.UserGauges[1];
    EXPECT_EQ(second.Title, "\x83\x70\x83\x93"); // CP932 bytes kept as written
    EXPECT_EQ(second.Min, -64);
    EXPECT_EQ(second.Max, 63);
    EXPECT_EQ(second.Offset, 64);
    EXPECT_EQ(second.Control, 10);

    // The load above gave the first gauge Control 7. Its return to 1 shows that a load resets
    // gauges the new text does not name.
    Load("[user gauge 1]\nControl=7\n"); // section names are exact
    EXPECT_EQ(config.UserGauges[0].Title, "Mod");
    EXPECT_EQ(config.UserGauges[0].Control, 1);
}

TEST_F(ConfigTest, MainFrameIsSixteenLittleEndianBytes)
{
    EXPECT_FALSE(MainFrameRect::Read(store));
    // Stored as left, top, width, height, four bytes each with the lowest first: -8 is F8 FF FF FF
    // in two's complement, and 1024 (0x400) is 00 04 00 00.
    MainFrameRect rect {-8, 20, 1024, 0x01020304};
    rect.Write(store);
    EXPECT_EQ(*store.ReadBytes("MainFrame"),
        (std::vector<uint8_t> {0xF8, 0xFF, 0xFF, 0xFF, 20, 0, 0, 0, 0, 4, 0, 0, 4, 3, 2, 1}));
    std::optional<MainFrameRect> back = MainFrameRect::Read(store);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->left, -8);
    EXPECT_EQ(back->top, 20);
    EXPECT_EQ(back->width, 1024);
    EXPECT_EQ(back->height, 0x01020304);

    store.WriteBytes("MainFrame", std::vector<uint8_t>(15, 0)); // wrong size: the window default
    EXPECT_FALSE(MainFrameRect::Read(store));
    // A number under the same name has the wrong type and counts as nothing stored, like the 15
    // bytes before it.
    store.WriteNumber("MainFrame", 5);
    EXPECT_FALSE(MainFrameRect::Read(store));
}

TEST(ConfigPaths, IniFileAndSoundFontDefaults)
{
    std::string ini = Config::DefaultIniPath();
    EXPECT_GE(ini.size(), 11u);
    // 11 is the length of /vardel.ini, so this compares the end of the path.
    EXPECT_EQ(ini.substr(ini.size() - 11), "/vardel.ini");
    std::string sf = Config::DefaultSoundFont();
    EXPECT_EQ(sf.rfind("/usr/share/sounds/sf2/", 0), 0u);
}
